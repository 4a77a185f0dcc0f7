% nanomex_shard and nanomex_sharded when the machine, the engine or the
% caller misbehave: a worker stopped, Ctrl-C, another octave-parallel, a
% folder without room, the caller's arrays written in place after the data
% set was made; and the checks of the workers' replies. Each fault gives
% its identified error within its limit, the caller's arrays stay as they
% were, and the next call gives the right bits.

%!function alive = running (pid)
%!  alive = exist (sprintf ("/proc/%d", pid), "dir") == 7;

%!test
%! % a stopped worker (SIGSTOP): the round stops at its time limit, every
%! % worker is stopped, nothing is returned and nothing of the caller's
%! % changed; the next call starts workers again and gives the right bits
%! [S, X, y, wt, W2, W1, want] = shard_long_call (1, 2, "timeout", 1.5);
%! keep = cellfun (@(a) a + 0, {X, y, wt, W2, W1}, "UniformOutput", false);
%! before = resident (S);
%! t0 = tic ();
%! nanomex_sharded (S, W2, W1);
%! healthy = toc (t0);   % what the other worker goes on computing
%! system (sprintf ("(sleep 0.3; kill -STOP %d) &", before(1).pid));
%! t0 = tic ();
%! expect_error ("nanomex:nanomex_sharded:timeout", @() nanomex_sharded (S, W2, W1));
%! assert (toc (t0) < healthy + 1.5 + 1);
%! assert (isequal ({X, y, wt, W2, W1}, keep));
%! pause (0.2);
%! assert (! any (arrayfun (@running, [before.pid])));
%! got = cell (1, 3);
%! [got{:}] = nanomex_sharded (S, W2, W1);
%! assert (isequal (got, want));
%! assert (isempty (shard_call_files (S)));

%!test
%! % Ctrl-C (SIGINT to the caller's process group, as a terminal sends
%! % it) during a long call, and during a call that waits on a stopped
%! % worker: the prompt comes back within about a second with an error
%! % that says the call was interrupted; nothing is left of the call but
%! % the data set's blocks, no worker outlives it, and the next call gives
%! % the right bits
%! out = [tempname() ".txt"];
%! for stopped = [false, true]
%!   code = {"[S, X, y, wt, W2, W1, want] = shard_long_call (1.5, 2, 'timeout', 60);"
%!           "before = resident (S);"
%!           sprintf("if (%d), system (sprintf ('kill -STOP %%d', before(1).pid)); end", stopped)
%!           "disp ('ready'); fflush (stdout); t0 = tic ();"
%!           "try, nanomex_sharded (S, W2, W1); id = 'none'; catch e, id = e.identifier; end"
%!           "printf ('id %s after %.2f\\n', id, toc (t0)); pause (0.3);"
%!           "printf ('alive %d\\n', any (arrayfun (@(p) exist (sprintf ('/proc/%d', p), 'dir'), [before.pid])));"
%!           "printf ('files %d\\n', numel (shard_call_files (S)));"
%!           "got = cell (1, 3); [got{:}] = nanomex_sharded (S, W2, W1);"
%!           "printf ('bits %d\\n', isequal (got, want));"};
%!   [octave, here, modules] = child_octave ();
%!   tests = fileparts (which ("shard_long_call"));
%!   script = [tempname() ".m"];
%!   fid = fopen (script, "w");
%!   fprintf (fid, "addpath ('%s', '%s', '%s');\n%s\n", tests, modules, here, strjoin (code, "\n"));
%!   fclose (fid);
%!   shell = ["setsid '%s' --no-gui --norc --quiet --no-history '%s' > '%s' 2>&1 & p=$!; i=0; ", ...
%!            "while ! grep -q ready '%s' && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; ", ...
%!            "sleep 1; env kill -s INT -- -$p; wait $p"];
%!   system (sprintf (shell, octave, script, out, out));
%!   text = fileread (out);
%!   unlink (script); unlink (out);
%!   t = regexp (text, 'id (\S+) after ([\d.]+)', "tokens", "once");
%!   assert (! isempty (t), text);
%!   assert (t{1}, "nanomex:nanomex_sharded:interrupted", text);
%!   assert (str2double (t{2}) < 1 + 1.5, text);
%!   assert (! isempty (strfind (text, "alive 0")), text);
%!   assert (! isempty (strfind (text, "files 0")), text);
%!   assert (! isempty (strfind (text, "bits 1")), text);
%! end

%!test
%! % another octave-parallel: an internal function the layer drives that
%! % is missing, or another function of that name in its place, or
%! % another version in the package list; 'auto' runs serially with the
%! % same bits and says so once, and 'parcellfun' is refused
%! internal = {"__parcellfun_set_nproc_used__", "__parcellfun_initialize_job__", ...
%!             "__parcellfun_send_next_args__", "__parcellfun_get_next_result__", "parcellfun_set_nproc"};
%! shadow = tempname ();
%! mkdir (shadow);
%! unwind_protect
%!   X = randn (4, 50); y = mod (0:49, 3) + 1; wt = ones (1, 50); W = randn (3, 4);
%!   [f, g] = logistic_objective (X, y, W, wt);
%!   file = fullfile (shadow, "case.mat");
%!   save ("-binary", file, "X", "y", "wt", "W");
%!   check = ["load ('" file "'); lastwarn (''); S = nanomex_shard ('logistic_objective', X, y, wt, 'block', 50, 'workers', 3);", ...
%!            " [msg, id] = lastwarn (); lastwarn (''); T = nanomex_shard ('logistic_objective', X, y, wt, 'block', 50, 'workers', 3);", ...
%!            " again = lastwarn (); [f, g] = nanomex_sharded (S);", ...
%!            " try, nanomex_shard ('logistic_objective', X, y, wt, 'engine', 'parcellfun'); refused = ''; catch e, refused = e.identifier; end;", ...
%!            " save ('-binary', '" file "', 'msg', 'id', 'again', 'f', 'g', 'refused');"];
%!   cases = [internal, {"version"}];
%!   for k = 1:numel (cases)
%!     if (k <= numel (internal))
%!       fid = fopen (fullfile (shadow, [internal{k} ".m"]), "w");
%!       fprintf (fid, "function varargout = %s (varargin)\n  error ('not this one');\nend\n", internal{k});
%!       fclose (fid);
%!       setup = sprintf ("pkg load parallel; autoload ('%s', which ('%s'), 'remove'); ", internal{k}, internal{k});
%!     else
%!       % the package list as another version would leave it
%!       list = fullfile (shadow, "packages");
%!       setup = ["x = load (pkg ('global_list')); x.global_packages{strcmp (cellfun (@(p) p.name, x.global_packages, 'UniformOutput', false), 'parallel')}.version = '9.9.9';", ...
%!                " global_packages = x.global_packages; save ('-text', '" list "', 'global_packages'); pkg ('global_list', '" list "');"];
%!     end
%!     W = randn (3, 4); save ("-binary", file, "X", "y", "wt", "W", "-append");
%!     [status, text] = child_octave ([setup, strrep(check, "nanomex_sharded (S)", "nanomex_sharded (S, W)")], shadow);
%!     if (k <= numel (internal)), unlink (fullfile (shadow, [internal{k} ".m"])); end
%!     assert (status, 0, text);
%!     got = load (file);
%!     assert (isfield (got, "id"), text);
%!     assert (got.id, "nanomex:nanomex_shard:engine", cases{k});
%!     assert (got.again, "", cases{k});   % once
%!     assert (got.refused, "nanomex:nanomex_shard:noEngine", cases{k});
%!     [fw, gw] = logistic_objective (X, y, W, wt);
%!     assert (isequal ({got.f, got.g}, {fw, gw}), cases{k});
%!   end
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (shadow, "s");
%! end_unwind_protect

%!test
%! % a folder without room (a small tmpfs; mounting one needs root): for
%! % the blocks, for a call's arguments and results (found before any
%! % worker runs), for a result a worker writes, and a write the caller
%! % finds cut short; each an identified error naming the folder, nothing
%! % of the caller's changed, no block sent again, and the next call right
%! mnt = tempname ();
%! mkdir (mnt);
%! [status, text] = system (sprintf ("mount -t tmpfs -o size=2m tmpfs '%s' 2>&1", mnt));
%! if (status != 0)
%!   rmdir (mnt);
%!   printf ("skipped: no tmpfs of 2 MB could be mounted (%s)\n", strtrim (text));
%!   return;
%! end
%! unwind_protect
%!   randn ("seed", 3);
%!   D = 50; N = 400; K = 3; H = 40;
%!   X = randn (D, N); y = mod (0:N-1, K) + 1; wt = ones (1, N);
%!   W2 = randn (K, H); W1 = randn (H, D);
%!   keep = {X, y, wt, W2, W1};
%!   big = randn (D, 8000);
%!   err = expect_error ("nanomex:nanomex_shard:noRoom", ...
%!                       @() nanomex_shard ("logistic_objective", big, ones (1, 8000), ones (1, 8000), ...
%!                                          "block", 1000, "workers", 2, "folder", mnt));
%!   assert (! isempty (strfind (err.message, mnt)));
%!   assert (isempty (setdiff (readdir (mnt), {".", ".."})));   % the data set's folder is gone
%!   setenv ("NANOMEX_SHARD_FOLDER", mnt);   % the site's folder, without the option
%!   S = nanomex_shard ("perceptron_objective", X, y, wt, "block", 200, "workers", 2);
%!   setenv ("NANOMEX_SHARD_FOLDER", "");
%!   assert (strncmp (S.state.folder, mnt, numel (mnt)));
%!   want = cell (1, 3);
%!   [want{:}] = nanomex_sharded (S, W2, W1);
%!   held = resident (S);
%!   calls = S.state.calls;
%!   % arguments and results of 2 x 1.6 MB do not fit: refused before any job
%!   Wbig = randn (4000, D);
%!   try
%!     [~, ~, ~] = nanomex_sharded (S, randn (K, 4000), Wbig);
%!     err = struct ("identifier", "", "message", "");
%!   catch err
%!   end
%!   assert (err.identifier, "nanomex:nanomex_sharded:noRoom");
%!   assert (! isempty (strfind (err.message, S.state.folder)));
%!   assert (S.state.calls, calls);
%!   % a per-block function whose results do not fit: found by the worker
%!   T = nanomex_shard ("perceptron_objective", X, y, wt, "block", 200, "workers", 2, "folder", mnt, ...
%!                      "then", @(f) zeros (1, 2e5) + f);
%!   expect_error ("nanomex:nanomex_sharded:noRoom", @() nanomex_sharded (T, W2, W1));
%!   clear T
%!   % the folder filled behind the data set's back: the caller's write of
%!   % the arguments is found cut short
%!   system (sprintf ("dd if=/dev/zero of='%s/filler' bs=1k count=2048 2>/dev/null", mnt));
%!   expect_error ("nanomex:nanomex_sharded:noRoom", @() nanomex_sharded (S, randn (K, 200), randn (200, D)));
%!   unlink (fullfile (mnt, "filler"));
%!   got = cell (1, 3);
%!   [got{:}] = nanomex_sharded (S, W2, W1);
%!   assert (isequal (got, want));
%!   assert (isequal ({X, y, wt, W2, W1}, keep));
%!   assert (isequal (resident (S), held));   % the same workers, the blocks never sent again
%!   assert (isempty (shard_call_files (S)));
%!   clear S
%! unwind_protect_cleanup
%!   setenv ("NANOMEX_SHARD_FOLDER", "");
%!   system (sprintf ("umount '%s'", mnt));
%!   rmdir (mnt);
%! end_unwind_protect

%!test
%! % the caller's X written in place after the data set was made
%! % (column_swap writes into X's storage): the data set's results stay
%! % those of the data it was made from, serially (one block: the whole
%! % X, which Octave would share) and after a worker was lost
%! randn ("seed", 5);
%! D = 6; N = 300; K = 3;
%! X = randn (D, N); y = mod (0:N-1, K) + 1; wt = ones (1, N); W = randn (K, D);
%! for run = {{"serial", 1, N}, {"parcellfun", 3, 50}}
%!   [engine, P, B] = run{1}{:};
%!   Xc = X + 0;
%!   S = nanomex_shard ("logistic_objective", Xc, y, wt, "block", B, "engine", engine, "workers", P);
%!   want = cell (1, 2);
%!   [want{:}] = nanomex_sharded (S, W);
%!   column_swap (Xc, int32 ([N, 2:N]));   % the first and the last column exchanged
%!   assert (! isequal (Xc, X));
%!   if (P > 1)
%!     held = resident (S);
%!     system (sprintf ("kill -9 %d", held(1).pid));
%!     pause (0.2);
%!     expect_error ("nanomex:nanomex_sharded:workerLost", @() nanomex_sharded (S, W));
%!   end
%!   got = cell (1, 2);
%!   [got{:}] = nanomex_sharded (S, W);
%!   assert (isequal (got, want), engine);
%! end

%!test
%! % the checks of a round's replies, on a table of replies: each fault
%! % is found, and the first module error in block order stands
%! here = pwd ();
%! cd (fullfile (fileparts (which ("nanomex_build")), "private"));
%! unwind_protect
%!   nb = 5;
%!   jobs = nanomex_shard_protocol ("jobs", "k1000002", 7, 2, "run", struct ("folder", "/tmp/f"));
%!   good = cellfun (@(j) nanomex_shard_protocol ("reply", j), jobs, "UniformOutput", false);
%!   good{1}.blocks = [1 3 5]; good{2}.blocks = [2 4];
%!   good{1}.carried = {{}, {}, {}}; good{2}.carried = {{}, {}};   % all in their files
%!   store = arrayfun (@(b) {b}, 1:nb, "UniformOutput", false);
%!   read = @(b) deal (store{b}, true);
%!   [per, err, status] = nanomex_shard_protocol ("gather", good, jobs, nb, read);
%!   assert ({status, err}, {"complete", []});
%!   assert (isequal (per, store));
%!   faults = {@(r) setfield (r, "number", 6), 1, "foreign"        % a reply of another call
%!             @(r) setfield (r, "token", "k1000003"), 2, "foreign"  % of another data set
%!             @(r) setfield (r, "reply", "other"), 1, "foreign"   % another function's
%!             @(r) setfield (r, "blocks", [2 4 1]), 2, "incomplete"   % a block twice
%!             @(r) setfield (r, "blocks", [2 2 4]), 2, "incomplete"   % twice in one reply
%!             @(r) setfield (r, "blocks", [2]), 2, "incomplete"       % a block missing
%!             @(r) setfield (r, "blocks", [2 4 6]), 2, "incomplete"   % out of range
%!             @(r) setfield (r, "missing", true), 1, "missing"    % a worker started afresh
%!             @(r) setfield (r, "noRoom", true), 2, "noRoom"
%!             @(r) setfield (r, "unreadable", "block 2"), 2, "unreadable"};
%!   for k = 1:rows (faults)
%!     [change, which_reply, want] = faults{k, :};
%!     replies = good;
%!     replies{which_reply} = change (replies{which_reply});
%!     [~, ~, status] = nanomex_shard_protocol ("gather", replies, jobs, nb, read);
%!     assert (status, want, func2str (change));
%!   end
%!   % what crosses the engine's pipes: a reply packed and unpacked is
%!   % itself, a job keeps its fields, and a job echoed back (by a function
%!   % of the user's that returns its argument) is no reply
%!   r = good{1}; r.carried = {{1}, {2}, {-0}}; r.pid = 4321;
%!   assert (isequal (nanomex_shard_protocol ("unpack", nanomex_shard_protocol ("pack", r)), r));
%!   j = jobs{1}; j.folder = "/tmp/a b|c"; j.module = "squash_interp"; j.nout = 1; j.args = 7;
%!   j.header = 53; j.stride = 4096; j.sent = {1, int32(2)};
%!   u = nanomex_shard_protocol ("unpack", nanomex_shard_protocol ("pack", j));
%!   assert ({u.op, u.token, u.number, u.slot, u.folder, u.module, u.nout, u.args, u.header, u.stride, u.sent}, ...
%!           {j.op, j.token, j.number, j.slot, j.folder, j.module, j.nout, j.args, j.header, j.stride, j.sent});
%!   echo = good; echo{1} = u;
%!   [~, ~, status] = nanomex_shard_protocol ("gather", echo, jobs, nb, read);
%!   assert (status, "foreign");
%!   % a results file missing or cut short
%!   lost = @(b) deal ([], b != 3);
%!   [~, ~, status] = nanomex_shard_protocol ("gather", good, jobs, nb, lost);
%!   assert (status, "incomplete");
%!   % results carried in the replies are not read from files
%!   carried = good; carried{2}.carried = {{20}, {40}};
%!   not_2_4 = @(b) deal (store{b}, ! any (b == [2 4]));
%!   [per, ~, status] = nanomex_shard_protocol ("gather", carried, jobs, nb, not_2_4);
%!   assert (status, "complete");
%!   assert (per([2 4]), {{20}, {40}});
%!   % module errors in blocks 3 and 2: block 2's stands, the blocks after
%!   % the failed one not computed
%!   bad = good;
%!   bad{1}.blocks = 1; bad{1}.error = struct ("identifier", "a:b", "message", "three", "block", 3);
%!   bad{2}.blocks = []; bad{2}.error = struct ("identifier", "a:c", "message", "two", "block", 2);
%!   [~, err] = nanomex_shard_protocol ("gather", bad, jobs, nb, read);
%!   assert (err.block, 2);
%! unwind_protect_cleanup
%!   cd (here);
%! end_unwind_protect

%!test
%! % the data set's folder carries the caller's process id, and making a
%! % data set removes this user's folders there whose process is gone;
%! % not a folder of a live process, a link, or a file of another name
%! base = tempname ();
%! mkdir (base);
%! unwind_protect
%!   [~, dead] = system ("sh -c 'echo $$'");   % a process that has ended
%!   dead = str2double (dead);
%!   gone = fullfile (base, sprintf ("nanomex_shard_%d_abc", dead));
%!   mkdir (gone); fclose (fopen (fullfile (gone, "b1"), "w"));
%!   live = fullfile (base, sprintf ("nanomex_shard_%d_def", getpid ()));
%!   mkdir (live);
%!   target = tempname (); mkdir (target); fclose (fopen (fullfile (target, "keep"), "w"));
%!   link = fullfile (base, sprintf ("nanomex_shard_%d_lnk", dead));
%!   symlink (target, link);
%!   S = nanomex_shard ("squash_interp", randn (1, 40), "block", 10, "workers", 2, "folder", base);
%!   assert (S.engine, "parcellfun");
%!   assert (! isempty (strfind (S.state.folder, sprintf ("nanomex_shard_%d_", getpid ()))));
%!   assert (! exist (gone, "dir"));
%!   assert (exist (live, "dir") == 7);
%!   assert (exist (fullfile (target, "keep"), "file") == 2);
%!   unlink (link);
%!   clear S
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (target, "s");
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (base, "s");
%! end_unwind_protect
