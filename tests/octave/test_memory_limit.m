% Results and argument copies that the process has no room for, in an
% octave-cli of limited address space (ulimit -v; Linux, with /proc). A
% result the module cannot have is its nanomex:outOfMemory, before anything
% is made or computed, also when only Octave's copy of it on return would
% not fit; what only Octave makes (the full copy of a range argument) fails
% with Octave's own error. nanomex_memory_cases.m makes the calls.

%!test
%! if (! (isunix () && exist ("/proc/self/status", "file")))
%!   return;   % no ulimit -v and /proc here
%! end
%! limit_kib = 1536 * 1024;
%! octave = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
%! if (! exist (octave, "file"))
%!   octave = "octave-cli";
%! end
%! here = fileparts (which ("nanomex_memory_cases"));
%! modules = fileparts (which ("projection_tree_eval"));
%! % One BLAS thread: a threaded OpenBLAS sets up memory for each of its
%! % threads at start-up and, refused it under the limit, spins without end.
%! % The time limit (a kill: a spinning Octave ignores TERM) turns any
%! % other hang into a failure.
%! cmd = sprintf (["ulimit -v %d && OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 ", ...
%!                 "timeout -s KILL 600 \"%s\" --no-gui --norc --quiet --no-history ", ...
%!                 "--eval \"addpath ('%s', '%s'); nanomex_memory_cases (%d)\" 2>&1"], ...
%!                limit_kib, octave, here, modules, limit_kib);
%! [status, text] = system (cmd);
%! assert (status, 0, text);
%! lines = strsplit (strtrim (text), "\n");
%! split = @(l) [strsplit(l, "\t", "CollapseDelimiters", false), {"", ""}](1:3);
%! fields = cellfun (split, lines, "UniformOutput", false);
%! fields = vertcat (fields{:});
%! room = str2double (fields{strcmp (fields(:, 1), "room"), 2});
%! assert (room > 2^30, sprintf ("too little room under the limit: %g bytes", room));
%! % what each call raised ("ok": nothing) and a pattern of its message
%! oom = "^out of memory$";
%! expected = {
%!   "tree: result beyond the room",                          "nanomex:outOfMemory", oom
%!   "tree: result in the room, its copy not",                "nanomex:outOfMemory", oom
%!   "tree: result and copy in the room",                     "ok",                  ""
%!   "tree: 200 refused calls leave the memory as it was",    "ok",                  ""
%!   "squash_interp: result and copy beyond the room",        "nanomex:outOfMemory", oom
%!   "squash_interp: result and copy in the room",            "ok",                  ""
%!   "logistic_objective: dW beyond the room",                "nanomex:outOfMemory", oom
%!   "logistic_objective: f alone",                           "ok",                  ""
%!   "perceptron_objective: dW1 beyond the room",             "nanomex:outOfMemory", oom
%!   "perceptron_objective: f alone",                         "ok",                  ""
%!   "perceptron_objective: dW2 and dW1 with both copies beyond the room", ...
%!       "nanomex:outOfMemory", oom
%!   "perceptron_train: dW1 beyond the room",                 "nanomex:outOfMemory", oom
%!   "perceptron_train: f alone",                             "ok",                  ""
%!   "tree: a range argument whose copy is beyond the room",  "", ...
%!       "^failed to allocate [0-9]+ bytes of memory$"
%!   "tree: a range argument whose copy is in the room, its second not", ...
%!       "Octave:bad-alloc", "^out of memory or dimension too large"
%! };
%! wrong = {};
%! for k = 1:rows (expected)
%!   at = find (strcmp (fields(:, 1), expected{k, 1}));
%!   assert (numel (at), 1, sprintf ("%s: not run\n%s", expected{k, 1}, text));
%!   got = fields(at, 2:3);
%!   % Octave prefixes the module's name to the message
%!   message = regexprep (got{2}, '^[a-z_]+: ', "");
%!   matches = isempty (expected{k, 3}) || ! isempty (regexp (message, expected{k, 3}, "once"));
%!   if (! (strcmp (got{1}, expected{k, 2}) && matches))
%!     wrong{end+1} = sprintf ("%s: expected '%s' (%s), got '%s': %s", expected{k, 1}, ...
%!                             expected{k, 2}, expected{k, 3}, got{1}, got{2});
%!   end
%! end
%! assert (isempty (wrong), strjoin (wrong, "\n"));
