% nanomex_shard and nanomex_sharded: every sharded module over blocks of
% samples, on the workers of octave-parallel, on the parfor branch (run
% here with stand-ins for MATLAB's pool, in parfor_stubs/) and serially.
% The oracles: the blocks' results added in block order by a loop of
% module calls (the objectives), one whole call (the tree and
% squash_interp), one call per image (patch_project).

%!function cases = shard_cases ()
%!  % module, per-sample arrays, per-call arguments, results asked for,
%!  % block size, and the oracle's results
%!  rand ("seed", 19); randn ("seed", 19);
%!  D = 6; N = 150; K = 4; H = 5; B = 16;
%!  X = randn (D, N); y = floor (rand (1, N) * K) + 1; wt = rand (1, N);
%!  W = randn (K, D); W2 = randn (K, H); W1 = randn (H, D);
%!  blocks = arrayfun (@(b) (b-1)*B+1:min (b*B, N), 1:ceil (N/B), "UniformOutput", false);
%!  [f, g] = deal (0);
%!  [p, q2, q1] = deal (0);
%!  for b = blocks
%!    r = b{1};
%!    [fb, gb] = logistic_objective (X(:, r), y(r), W, wt(r));
%!    f += fb; g += gb;
%!    [pb, b2, b1] = perceptron_objective (X(:, r), y(r), W2, W1, wt(r));
%!    p += pb; q2 += b2; q1 += b1;
%!  end
%!  cases = {"logistic_objective", {X, y, wt}, {W}, 2, B, {f, g}
%!           "logistic_objective", {X, y, wt}, {W}, 1, B, {f}
%!           "perceptron_objective", {X, y, wt}, {W2, W1}, 3, B, {p, q2, q1}};
%!  % a tree of depth 3 on 3 directions
%!  proj = [1 2 3 0 0 0 0]; thr = [0 0.2 -0.3 0 0 0 0];
%!  kids = [2 3; 4 5; 6 7; 0 0; 0 0; 0 0; 0 0];
%!  dirs = randn (D, 3); mu = randn (D, 1);
%!  cases(end+1, :) = {"projection_tree_eval", {X}, {proj, thr, kids, dirs, mu}, 1, B, ...
%!                     {projection_tree_eval(proj, thr, kids, X, dirs, mu)}};
%!  % 11 bordered images of 6 x 5 interior pixels, radius 1, 2 planes
%!  R = 1; Hi = 6; Wi = 5; C = 2; L = C * 9; Kb = 7;
%!  imgs = randn (Hi + 2, Wi + 2, C, 11); basis = randn (Kb, L); pmu = randn (L, 1);
%!  Q = zeros (Kb, Hi * Wi, 11);
%!  for i = 1:11
%!    q = zeros (Kb, Hi * Wi);
%!    patch_project (imgs(:, :, :, i), q, int32 (R), int32 (Hi), int32 (Wi), int32 (C), basis, pmu);
%!    Q(:, :, i) = q;
%!  end
%!  cases(end+1, :) = {"patch_project", {imgs}, {int32(R), int32(Hi), int32(Wi), int32(C), basis, pmu}, ...
%!                     1, 2, {Q}};
%!  x = 12 * randn (25, 40);
%!  cases(end+1, :) = {"squash_interp", {x}, {}, 1, 64, {squash_interp(x)}};

%!function out = sharded (S, args, nout)
%!  out = cell (1, nout);
%!  [out{:}] = nanomex_sharded (S, args{:});

%!function alive = running (pid)
%!  alive = exist (sprintf ("/proc/%d", pid), "dir") == 7;

%!test
%! % the same bits serially, on 1, 2, 3 and 7 workers, and equal to the
%! % oracle; the objectives' blocks are the size asked for, whatever the
%! % workers (fewer workers than asked when the engine has fewer cores)
%! cases = shard_cases ();
%! runs = {"serial", 1; "parcellfun", 1; "parcellfun", 2; "parcellfun", 3; "parcellfun", 7};
%! for c = 1:rows (cases)
%!   [module, data, args, nout, B, want] = cases{c, :};
%!   for k = 1:rows (runs)
%!     S = nanomex_shard (module, data{:}, "block", B, "engine", runs{k, 1}, "workers", runs{k, 2});
%!     what = sprintf ("%s, %s on %d workers", module, runs{k, 1}, runs{k, 2});
%!     assert (S.workers <= runs{k, 2} && S.blocks == ceil (S.count / B), what);
%!     if (runs{k, 2} == 1)
%!       assert (S.engine, "serial", what);
%!     else
%!       assert (S.engine, "parcellfun", what);
%!       assert (S.workers >= 2, what);
%!     end
%!     got = sharded (S, args, nout);
%!     assert (isequal (got, want), what);
%!     got = sharded (S, args, nout);   % and again, from the same resident blocks
%!     assert (isequal (got, want), [what ", second call"]);
%!   end
%! end

%!function Q = project_block (images, a)
%!  Q = zeros (size (a{5}, 1), double (a{2}) * double (a{3}), size (images, 4));
%!  for i = 1:size (images, 4)
%!    Q(:, :, i) = patch_project_fresh (images(:, :, :, i), zeros (size (a{5}, 1), size (Q, 2)), a{:});
%!  end

%!function r = both_of (fun, varargin)
%!  [f, g] = fun (varargin{:});
%!  r = [f; g(:)];

%!test
%! % a per-block function runs on the worker on each block's results, and
%! % what it gives is joined in block order along its last dimension; it
%! % takes as many of the module's results as it has arguments: the same
%! % bits serially and on 1, 2, 3 and 7 workers, equal to the loop a user
%! % would write
%! cases = shard_cases ();
%! pool = @(Q) reshape (max (Q, [], 2), size (Q, 1), []);   % a pooled feature per image
%! both = @(f, g) [f; g(:)];                                 % both results, a column per block
%! uses = {5, pool, @(d, a, B, r) pool (project_block (d{1}(:, :, :, r), a))
%!         1, both, @(d, a, B, r) both_of (@logistic_objective, d{1}(:, r), d{2}(r), a{1}, d{3}(r))};
%! for u = 1:rows (uses)
%!   [c, then, oracle] = uses{u, :};
%!   [module, data, args, ~, B] = cases{c, :};
%!   count = size (data{1}, ndims (data{1}));
%!   parts = arrayfun (@(b) oracle (data, args, B, (b-1)*B+1:min (b*B, count)), 1:ceil (count/B), ...
%!                     "UniformOutput", false);
%!   want = cat (max (ndims (parts{1}), 2), parts{:});
%!   for run = {{"serial", 1}, {"parcellfun", 1}, {"parcellfun", 2}, {"parcellfun", 3}, {"parcellfun", 7}}
%!     S = nanomex_shard (module, data{:}, "block", B, "engine", run{1}{1}, "workers", run{1}{2}, "then", then);
%!     assert (isequal (nanomex_sharded (S, args{:}), want), sprintf ("%s on %d workers", module, run{1}{2}));
%!   end
%!   expect_error ("nanomex:nanomex_sharded:nargout", @() sharded (S, args, 2));
%! end

%!test
%! % the independent modules equal one whole call; the objectives are the
%! % sums of blocks, near the whole call's but rounded per block
%! cases = shard_cases ();
%! [~, data, args] = cases{1, :};
%! S = nanomex_shard ("logistic_objective", data{:}, "block", 16, "workers", 3);
%! [f, g] = nanomex_sharded (S, args{:});
%! [fw, gw] = logistic_objective (data{1}, data{2}, args{1}, data{3});
%! assert (f, fw, 1e-12 * abs (fw));
%! assert (g, gw, 1e-12 * max (abs (gw(:))));
%! img = cases{5, 2}{1}; a = cases{5, 3};
%! S = nanomex_shard ("patch_project", img, "block", 3, "workers", 2);
%! Q = nanomex_sharded (S, a{:});
%! for i = 1:size (img, 4)
%!   assert (isequal (Q(:, :, i), patch_project_fresh (img(:, :, :, i), zeros (7, 30), a{:})));
%! end
%! % results of megabytes, which the workers write into one file at their
%! % blocks' places: 20 images of 20 x 20 onto 30 directions (1.9 MB), and
%! % squash_interp of 300000 elements in a 3-D array, a short last block
%! img = randn (22, 22, 1, 20); basis = randn (30, 9); pmu = randn (9, 1);
%! a = {int32(1), int32(20), int32(20), int32(1), basis, pmu};
%! S = nanomex_shard ("patch_project", img, "block", 3, "workers", 3);
%! Q = nanomex_sharded (S, a{:});
%! assert (size (Q), [30, 400, 20]);
%! for i = 1:size (img, 4)
%!   assert (isequal (Q(:, :, i), patch_project_fresh (img(:, :, :, i), zeros (30, 400), a{:})));
%! end
%! assert (isempty (shard_call_files (S)));
%! x = 12 * randn (50, 60, 100);
%! S = nanomex_shard ("squash_interp", x, "block", 70000, "workers", 3);
%! assert (isequal (nanomex_sharded (S), squash_interp (x)));

%!test
%! % a module error in a block reaches the caller with the module's
%! % identifier and message and the block it happened in; of two bad
%! % blocks on different workers, the first in block order
%! cases = shard_cases ();
%! [~, data, args] = cases{1, :};
%! [X, y, wt] = data{:};
%! y(40) = 9; y(90) = 7;           % blocks 3 and 6 of 16 samples, K = 4
%! r = 33:48;
%! try
%!   logistic_objective (X(:, r), y(r), args{1}, wt(r));
%! catch own
%! end
%! assert (own.identifier, "nanomex:logistic_objective:labelRange");
%! for run = {{"serial", 1}, {"parcellfun", 2}, {"parcellfun", 3}}
%!   S = nanomex_shard ("logistic_objective", X, y, wt, "block", 16, "engine", run{1}{1}, "workers", run{1}{2});
%!   err = expect_error (own.identifier, @() nanomex_sharded (S, args{:}));
%!   assert (err.message, [own.message " (in block 3 of 10: samples 33 to 48)"]);
%! end

%!test
%! % a refused per-call argument is the module's own error for the whole
%! % call, raised before any worker is asked
%! cases = shard_cases ();
%! bad = {1, {single(1)}, @(d, a) logistic_objective(d{1}, d{2}, a{:}, d{3})
%!        1, {zeros(4, 5)}, @(d, a) logistic_objective(d{1}, d{2}, a{:}, d{3})
%!        3, {zeros(4, 5), zeros(5, 7)}, @(d, a) perceptron_objective(d{1}, d{2}, a{:}, d{3})
%!        4, {1, 0, [2 2], zeros(6, 1), zeros(6, 1)}, @(d, a) projection_tree_eval(a{1:3}, d{1}, a{4:5})
%!        5, {int32(-1), int32(6), int32(5), int32(2), zeros(7, 18), zeros(18, 1)}, ...
%!           @(d, a) patch_project(d{1}(:, :, :, 1), zeros(7, 30), a{:})};
%! for k = 1:rows (bad)
%!   [c, args, whole] = bad{k, :};
%!   [module, data, ~, ~, B] = cases{c, :};
%!   try
%!     whole (data, args);
%!     assert (false, "the whole call should fail");
%!   catch own
%!   end
%!   S = nanomex_shard (module, data{:}, "block", B, "workers", 2);
%!   asked = S.state.calls;
%!   err = expect_error (own.identifier, @() nanomex_sharded (S, args{:}));
%!   assert (err.message, own.message);
%!   assert (S.state.calls, asked);
%! end

%!test
%! % the calls nanomex_shard and nanomex_sharded refuse
%! X = randn (3, 20); y = ones (1, 20);
%! bad = {{}, "nargin"
%!        {"logistic_objective", X, y}, "nargin"
%!        {"perceptron_train", X, y, y}, "module"
%!        {3, X}, "module"
%!        {"logistic_objective", single(X), y, y}, "argClass"
%!        {"logistic_objective", X, y, y>0}, "argClass"
%!        {"squash_interp", sparse(X)}, "argClass"
%!        {"logistic_objective", X+1i, y, y}, "argClass"
%!        {"logistic_objective", ones(3, 4, 5), y, y}, "argShape"
%!        {"patch_project", ones(2, 2, 2, 2, 2)}, "argShape"
%!        {"logistic_objective", X, y(1:19), y}, "argSize"
%!        {"logistic_objective", X, y, y, "block", 0}, "option"
%!        {"logistic_objective", X, y, y, "block", 2.5}, "option"
%!        {"logistic_objective", X, y, y, "workers", [2 3]}, "option"
%!        {"logistic_objective", X, y, y, "engine", "threads"}, "option"
%!        {"logistic_objective", X, y, y, "blocks", 4}, "option"
%!        {"logistic_objective", X, y, y, "block"}, "option"
%!        {"logistic_objective", X, y, y, "timeout", 0}, "option"
%!        {"logistic_objective", X, y, y, "then", "max"}, "option"
%!        {"logistic_objective", X, y, y, "folder", 3}, "option"
%!        {"logistic_objective", X, y, y, 7, 3}, "option"};
%! for k = 1:rows (bad)
%!   expect_error (["nanomex:nanomex_shard:" bad{k, 2}], @() nanomex_shard (bad{k, 1}{:}));
%! end
%! % option names in any case, as MATLAB's and Octave's functions take
%! % them; never more workers than blocks, whatever the cores
%! S = nanomex_shard ("logistic_objective", X, y, y, "Block", 7, "WORKERS", 9, "Engine", "parcellfun");
%! assert ({S.block, S.blocks}, {7, 3});
%! assert (S.workers <= 3 && S.workers == numel (resident (S)));
%! S = nanomex_shard ("logistic_objective", X, y, y, "engine", "serial");
%! expect_error ("nanomex:nanomex_sharded:argClass", @() nanomex_sharded (struct (), zeros (1, 3)));
%! expect_error ("nanomex:nanomex_sharded:nargin", @() nanomex_sharded (S));
%! expect_error ("nanomex:nanomex_sharded:nargin", @() nanomex_sharded (S, 1, 2));
%! expect_error ("nanomex:nanomex_sharded:nargout", @() sharded (S, {zeros(1, 3)}, 3));
%! delete (S);
%! expect_error ("nanomex:nanomex_sharded:released", @() nanomex_sharded (S, zeros (1, 3)));

%!test
%! % a worker killed during a call: an identified error, soon, nothing
%! % returned and nothing of the caller's changed; the next call starts
%! % workers again and gives the right bits. Each worker has two blocks
%! % of about a second of work each here (2.4 s in all on this machine);
%! % the kill comes 0.3 s after the call starts.
%! randn ("seed", 7);
%! D = 100; N = 40000; K = 3; H = 4000;
%! X = randn (D, N); y = mod (0:N-1, K) + 1; wt = ones (1, N);
%! W2 = randn (K, H) / 40; W1 = randn (H, D) / 10;
%! keep = cellfun (@(a) a + 0, {X, y, wt, W2, W1}, "UniformOutput", false);   % copies of their own
%! S = nanomex_shard ("perceptron_objective", X, y, wt, "block", 10000, "workers", 2);
%! assert (S.workers, 2);
%! before = resident (S);
%! victim = before(1).pid;
%! system (sprintf ("(sleep 0.3; kill -9 %d) &", victim));
%! t0 = tic ();
%! expect_error ("nanomex:nanomex_sharded:workerLost", @() nanomex_sharded (S, W2, W1));
%! assert (toc (t0) < 60);
%! assert (isequal ({X, y, wt, W2, W1}, keep));
%! assert (! running (victim));
%! [f, d2] = nanomex_sharded (S, W2, W1);
%! T = nanomex_shard ("perceptron_objective", X, y, wt, "block", 10000, "engine", "serial");
%! [g, e2] = nanomex_sharded (T, W2, W1);
%! assert (isequal ({f, d2}, {g, e2}));
%! after = resident (S);
%! assert (! any ([after.pid] == victim));
%! assert (sort ([after.blocks]), 1:4);
%! assert (isempty (shard_call_files (S)));   % nothing left of the failed call

%!test
%! % a worker killed between calls: the next call raises the identified
%! % error (its job could not be sent or answered), the one after gives
%! % the right bits; workers the engine stopped (or started afresh) between
%! % calls are found by the blocks missing from the replies, and the data
%! % set is made resident again within the call
%! pkg load parallel
%! cases = shard_cases ();
%! [module, data, args, nout, B, want] = cases{3, :};
%! S = nanomex_shard (module, data{:}, "block", B, "workers", 3);
%! before = resident (S);
%! system (sprintf ("kill -9 %d", before(2).pid));
%! pause (0.2);
%! expect_error ("nanomex:nanomex_sharded:workerLost", @() nanomex_sharded (S, args{:}));
%! assert (isequal (sharded (S, args, nout), want));
%! after = resident (S);
%! assert (isempty (intersect ([after.pid], [before.pid])));
%! assert (sort ([after.blocks]), 1:S.blocks);
%! parcellfun_set_nproc (0);
%! assert (isequal (sharded (S, args, nout), want));
%! again = resident (S);
%! assert (isempty (intersect ([again.pid], [after.pid])));
%! assert (sort ([again.blocks]), 1:S.blocks);

%!test
%! % the workers hold the inputs once in all, each block on one worker;
%! % clearing a data set drops its blocks from every worker, and a second
%! % data set is its own; a parcellfun call of another function in between
%! % is noticed and the workers set up again (by the next call but one
%! % where that function fails on the job); when the last data set (here
%! % held by a function handle) is cleared, the workers are stopped
%! pkg load parallel
%! cases = shard_cases ();
%! [module, data, args, nout, B, want] = cases{1, :};
%! X2 = data{1}(end:-1:1, :);
%! S1 = nanomex_shard (module, data{:}, "block", B, "workers", 3);
%! S2 = nanomex_shard (module, X2, data{2:3}, "block", B, "workers", 3);
%! assert (! strcmp (S1.state.token, S2.state.token));
%! % what crosses per call goes through a folder of each data set's own,
%! % which this user alone may enter, and is removed after the call
%! folders = {S1.state.folder, S2.state.folder};
%! assert (! strcmp (folders{:}));
%! [~, mode] = system (sprintf ("stat -c %%a '%s' '%s'/*", S1.state.folder, S1.state.folder));
%! assert (unique (strsplit (strtrim (mode))), {"600", "700"});
%! r1 = resident (S1);
%! P = S1.workers;                % 3, or fewer where the engine has fewer cores
%! assert (numel (r1), P);
%! assert (sort ([r1.blocks]), 1:S1.blocks);
%! inputs = data;
%! per = whos ("inputs");
%! assert (sum ([r1.bytes]), per.bytes);
%! want2 = sharded (nanomex_shard (module, X2, data{2:3}, "block", B, "engine", "serial"), args, nout);
%! assert (isequal (sharded (S2, args, nout), want2));
%! assert (isempty (shard_call_files (S2)));
%! token1 = S1.state.token;
%! clear S1
%! assert (! exist (folders{1}, "dir"));
%! [pids, tokens] = parcellfun (P, @shard_store_tokens, num2cell (1:P), "UniformOutput", false);
%! assert (numel (unique ([pids{:}])), P);
%! assert (! any (cellfun (@(t) any (strcmp (t, token1)), tokens)));
%! assert (all (cellfun (@(t) any (strcmp (t, S2.state.token)), tokens)));
%! assert (isequal (sharded (S2, args, nout), want2));
%! echoed = parcellfun (P, @(a) a, num2cell (1:P));   % set up for a function that returns its argument
%! assert (isequal (sharded (S2, args, nout), want2));
%! added = parcellfun (P, @(a) a + 1, num2cell (1:P));   % one that fails on the sharded call's job
%! expect_error ("nanomex:nanomex_sharded:workerLost", @() nanomex_sharded (S2, args{:}));
%! assert (isequal (sharded (S2, args, nout), want2));
%! fun = @(W) nanomex_sharded (S2, W);
%! held = resident (S2);
%! clear S2
%! assert (isequal (fun (args{1}), want2{1}));
%! clear fun
%! assert (! exist (folders{2}, "dir"));
%! pause (0.2);
%! assert (! any (arrayfun (@running, [held.pid])));

%!test
%! % the workers, and the data set's folder, end with the session that
%! % started them
%! [octave, here, modules] = child_octave ();
%! cmd = sprintf (["\"%s\" --no-gui --norc --quiet --no-history --eval \"addpath ('%s', '%s'); ", ...
%!                 "S = nanomex_shard ('squash_interp', randn (100, 10), 'block', 100, 'workers', 2); ", ...
%!                 "y = nanomex_sharded (S); r = resident (S); printf ('%%d ', r.pid); printf ('\\n%%s', S.state.folder);\" 2>&1"], ...
%!               octave, modules, here);
%! [status, text] = system (cmd);
%! assert (status, 0, text);
%! lines = strsplit (strtrim (text), "\n");
%! pids = sscanf (lines{1}, "%d");
%! assert (numel (pids), 2, text);
%! assert (strncmp (lines{end}, "/", 1), text);
%! pause (0.5);
%! assert (! any (arrayfun (@running, pids)));
%! assert (! exist (lines{end}, "dir"));

%!test
%! % without octave-parallel (a pkg that cannot load it, in a child
%! % Octave): 'auto' runs serially with the same bits, and 'parcellfun' is
%! % refused
%! [octave, here, modules] = child_octave ();
%! shadow = tempname ();
%! mkdir (shadow);
%! unwind_protect
%!   fid = fopen (fullfile (shadow, "pkg.m"), "w");
%!   fprintf (fid, "function varargout = pkg (varargin)\n  error ('pkg: package parallel is not installed');\nend\n");
%!   fclose (fid);
%!   cases = shard_cases ();
%!   file = fullfile (shadow, "cases.mat");
%!   save ("-binary", file, "cases");
%!   code = ["warning ('off', 'all'); load ('" file "'); bits = {}; engines = {};", ...
%!           " for c = 1:rows (cases), [m, d, a, n, B] = cases{c, 1:5};", ...
%!           " S = nanomex_shard (m, d{:}, 'block', B, 'workers', 3); engines{c} = S.engine;", ...
%!           " out = cell (1, n); [out{:}] = nanomex_sharded (S, a{:}); bits{c} = out; end;", ...
%!           " try, nanomex_shard (m, d{:}, 'engine', 'parcellfun'); refused = ''; catch e, refused = e.identifier; end;", ...
%!           " save ('-binary', '" file "', 'bits', 'engines', 'refused');"];
%!   cmd = sprintf ("\"%s\" --no-gui --norc --quiet --no-history --eval \"addpath ('%s', '%s', '%s'); %s\" 2>&1", ...
%!                  octave, shadow, modules, here, code);
%!   [status, text] = system (cmd);
%!   assert (status, 0, text);
%!   got = load (file);
%!   assert (isfield (got, "engines"), text);
%!   assert (got.engines, repmat ({"serial"}, 1, rows (cases)));
%!   assert (got.refused, "nanomex:nanomex_shard:noEngine");
%!   assert (isequal (got.bits, cases(:, 6)'));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (shadow, "s");
%! end_unwind_protect

%!test
%! % the parfor branch (MATLAB's), under Octave with stand-ins for gcp and
%! % parallel.pool.Constant: the same bits, the blocks put in one pool
%! % constant per data set (not per call), serial with one worker, and no
%! % pool refused
%! global parfor_stub_workers parfor_stub_constants
%! stubs = fullfile (fileparts (which ("shard_store_tokens")), "parfor_stubs");
%! addpath (stubs);
%! unwind_protect
%!   cases = shard_cases ();
%!   parfor_stub_workers = 4;
%!   for c = 1:rows (cases)
%!     [module, data, args, nout, B, want] = cases{c, :};
%!     parfor_stub_constants = 0;
%!     S = nanomex_shard (module, data{:}, "block", B, "engine", "parfor");
%!     assert ({S.engine, S.workers}, {"parfor", 4});
%!     assert (isequal (sharded (S, args, nout), want), module);
%!     assert (isequal (sharded (S, args, nout), want), module);
%!     assert (parfor_stub_constants, 1);
%!     r = resident (S);
%!     assert (r.blocks, 1:S.blocks);
%!   end
%!   S = nanomex_shard (module, data{:}, "block", B, "engine", "parfor", "workers", 1);
%!   assert (S.engine, "serial");
%!   parfor_stub_workers = 0;
%!   expect_error ("nanomex:nanomex_shard:noEngine", @() nanomex_shard (module, data{:}, "engine", "parfor"));
%! unwind_protect_cleanup
%!   rmpath (stubs);
%!   clear -global parfor_stub_workers parfor_stub_constants
%! end_unwind_protect

%!test
%! % what a module with a sharded form needs besides its row in the table
%! % of forms (toolbox/private/nanomex_shard_forms.m): its row in
%! % nanomex_shard's help and in the table under "The sharded forms" of
%! % doc/sharded.md, and a case in shard_cases above
%! here = fileparts (which ("nanomex_build"));
%! cd0 = pwd (); cd (fullfile (here, "private"));
%! unwind_protect
%!   modules = nanomex_shard_forms ();
%! unwind_protect_cleanup
%!   cd (cd0);
%! end_unwind_protect
%! help_text = fileread (fullfile (here, "nanomex_shard.m"));
%! notes = fileread (fullfile (fileparts (here), "doc", "sharded.md"));
%! forms = regexp (notes, '^## The sharded forms\s*$(.*?)^## ', "tokens", "once", "lineanchors");
%! assert (! isempty (forms), "doc/sharded.md: no section ""## The sharded forms"" followed by another");
%! forms = forms{1};
%! cases = shard_cases ();
%! missing = {};
%! for m = modules
%!   if (isempty (regexp (help_text, ['^%     ' m{1} ' '], "once", "lineanchors")))
%!     missing{end+1} = ["toolbox/nanomex_shard.m: no row for " m{1} " in the help's table"];
%!   end
%!   if (isempty (strfind (forms, ["| `" m{1} "` |"])))
%!     missing{end+1} = ["doc/sharded.md: no row | `" m{1} "` | in the table under ""## The sharded forms"""];
%!   end
%!   if (! any (strcmp (cases(:, 1), m{1})))
%!     missing{end+1} = ["tests/octave/test_nanomex_sharded.m: no case for " m{1} " in shard_cases"];
%!   end
%! end
%! assert (isempty (missing), strjoin (missing, "\n"));
