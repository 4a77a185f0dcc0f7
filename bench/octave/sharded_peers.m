% The sharded calls (nanomex_shard, nanomex_sharded) on the workers of
% octave-parallel over 1, 2, 4, 8 and all cores, against one call of the
% module and against the vectorised m-code peer with OpenBLAS on every
% thread; run by bench/sharded.m through bench_children. Data: the
% Fashion-MNIST training set (D = 784, S = 60000; K = 10, H = 100 as in
% network_kernel_peers.m). Also: the engine's own cost per call and where
% it comes from (the parts the layer times in S.timing, where it does),
% the memory the workers hold, patch_project's full result against one
% call per image and against making the result alone, the demo's pooled
% patch features through a per-block function ('then') against its serial
% loop, and a PNG plot of speed against workers.
% In "peer" mode (a child of its own, with OpenBLAS as a user has it) only
% the peers are timed, and their times kept for the "time" child.
1;
addpath (fileparts (mfilename ("fullpath")));
S = bench_session ();
timing = strcmp (S.mode, "time");
peer_only = strcmp (S.mode, "peer");
root = fileparts (fileparts (fileparts (mfilename ("fullpath"))));
addpath (fullfile (root, "toolbox"), fullfile (root, "toolbox", "demo"), "-end");   % demo_pooled_features
addpath (fullfile (root, "tests", "octave"), "-end");   % shard_store_tokens, for the worker count
pkg load parallel

% The peers: logistic_octave.m and perceptron_octave.m in this folder.

function kb = rss_kb (pid)
  s = fileread (sprintf ("/proc/%d/status", pid));
  kb = sscanf (regexp (s, 'VmRSS:\s*(\d+)', "tokens", "once"){1}, "%d");
end

function rel = relative_difference (a, b)
  rel = zeros (1, numel (a));
  for k = 1:numel (a)
    rel(k) = max (abs (a{k}(:) - b{k}(:))) / max (abs (b{k}(:)));
  end
end

function files_line (args, out)
  % The files a call passes through the data set's folder (in memory,
  % /dev/shm, and not in any process's resident memory): the per-call
  % arguments once and the results once, as the bytes of those arrays.
  a = whos ("args"); r = whos ("out");
  printf ("  and the files of one call in the data set's folder: %.1f MB (arguments %.1f MB once, results %.1f MB once)\n", ...
          (a.bytes + r.bytes) / 1e6, a.bytes / 1e6, r.bytes / 1e6);
end

function plot_speed (times, counts, cores, file)
  % speed against workers: the sharded call, one call and the peer, as
  % calls per second
  graphics_toolkit ("gnuplot");
  h = figure ("visible", "off", "position", [0 0 1000 700]);
  names = {"logistic_objective", "perceptron_objective", "projection_tree_eval", "patch_project"};
  for k = 1:numel (names)
    subplot (2, 2, k);
    have = arrayfun (@(P) isfield (times, sprintf ("%s_%d_one", names{k}, P)), counts);
    if (! any (have)), continue; end
    c = counts(have);
    t = arrayfun (@(P) times.(sprintf ("%s_%d_one", names{k}, P))(1), c);
    t_one = times.(sprintf ("%s_%d_one", names{k}, c(1)))(2);
    plot (c, 1 ./ t, "o-", c, repmat (1 / t_one, size (c)), "--");
    legend_text = {"sharded", "one call"};
    if (k <= 2)
      t_peer = times.(sprintf ("%s_%d_peer", names{k}, counts(1)))(2);
      hold on; plot (c, repmat (1 / t_peer, size (c)), "-.", "linewidth", 2); hold off;
      legend_text{end+1} = sprintf ("peer, %d BLAS threads", cores);
    end
    legend (legend_text, "location", "northwest");
    title (names{k}, "interpreter", "none"); xlabel ("workers"); ylabel ("calls per second");
  end
  print (h, "-dpngcairo", "-r90", file);
  close (h);
end

function text = verdict (value, goal, at_least)
  % "goal >= G: met" (or <= G where AT_LEAST is false)
  if (at_least)
    ok = value >= goal; rel = ">=";
  else
    ok = value <= goal; rel = "<=";
  end
  words = {"missed", "met"};
  text = sprintf ("goal %s %g: %s", rel, goal, words{1 + ok});
end

function blas_line (who)
  % The BLAS this process runs: the kernel OpenBLAS chose (its config
  % string) and the variables that steer that choice.
  vars = {"OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE", "OPENBLAS_NUM_THREADS"};
  vals = cell (1, numel (vars));
  for k = 1:numel (vars)
    v = getenv (vars{k});
    if (isempty (v)), v = "unset"; end
    vals{k} = sprintf ("%s %s", vars{k}, v);
  end
  printf ("  BLAS of %s: %s; %s\n", who, version ("-blas"), strjoin (vals, ", "));
end

function [Sh, fsh, pids] = sharded_set (module, data, args, P, fcheck, check)
  % The data set of MODULE (DATA a cell, then options) on P workers, its
  % call with ARGS, and its workers' process ids (none when serial). Where
  % CHECK is true, the call is checked against FCHECK bit for bit, and the
  % files of one call are printed.
  Sh = nanomex_shard (module, data{:}, "workers", P);
  r = resident (Sh);
  pids = [r.pid];
  if (Sh.workers == 1), pids = []; end
  fsh = @() nanomex_sharded (Sh, args{:});
  if (check)
    q = fsh ();
    assert (isequal (q, fcheck ()));
    files_line (args, q);
  end
end

function [S, parts_text] = sharded_line (S, key, label, Sh, fsh, fother, goal, pids)
  % One line of a sharded call against FOTHER (bench_compare, medians of
  % 5, GOAL where not empty), and in time mode the call's parts as the
  % layer times them (medians of 3 more calls).
  S = bench_compare (S, key, label, fsh, fother, 1, 5, goal, pids);
  parts_text = "";
  if (strcmp (S.mode, "time"))
    [~, ~, parts_text] = sharded_parts (Sh, fsh, 1, 3);
  end
end

folder = getenv ("NANOMEX_FASHION_MNIST");
if (isempty (folder)), folder = "/usr/share/datasets/fashion-mnist"; end
images = fullfile (folder, "train-images-idx3-ubyte.gz");
if (! exist (images, "file"))
  if (timing || peer_only), printf ("  (Fashion-MNIST not found in %s: nothing to measure)\n", folder); end
  bench_finish (S);
  return;
end
A = nanomex_read_idx (images);
X = reshape (permute (double (A) / 255, [2 3 1]), 28 * 28, []);
clear A;
y = double (nanomex_read_idx (fullfile (folder, "train-labels-idx1-ubyte.gz")))' + 1;
[D, Sn] = size (X);
K = 10; H = 100;
w = ones (1, Sn);
onehot = full (sparse (y, 1:Sn, 1, K, Sn));
rand ("seed", 7); randn ("seed", 7);
W1 = randn (H, D) * 0.05;
W2 = randn (K, H) * 0.1;
W = randn (K, D) * 0.01;
cores = nproc ("current");   % not cut by OMP_NUM_THREADS, as nproc () is
counts = unique (min ([1 2 4 8 cores], cores));
runs = 7;
met = {"missed", "met"};
objectives = {"logistic_objective", {W}, 2, @() logistic_objective (X, y, W, w), ...
              @() logistic_octave (X, y, W, w, onehot), 6, 2
              "perceptron_objective", {W2, W1}, 3, @() perceptron_objective (X, y, W2, W1, w), ...
              @() perceptron_octave (X, y, W2, W1, w, onehot), 6, 3};

% ---- the peers alone, in a child of their own ---------------------------------
% OpenBLAS as a user has it: the variables this machine sets for older
% OpenBLAS builds are unset in this child's environment (bench/sharded.m),
% so that OpenBLAS picks its kernel for the processor itself.
if (peer_only)
  blas_line ("the peers' child");
  for o = 1:rows (objectives)
    [module, ~, nout, ~, fpeer] = objectives{o, :};
    t = bench_time (fpeer, nout, runs);
    S.peer.(module) = t;
    printf ("  %s peer (vectorised m-code, all results): %.2f ms, median of %d\n", module, 1e3 * t, runs);
  end
  bench_finish (S);
  return;
end

if (timing)
  blas_line ("the modules' child (the environment as it is; the workers inherit it)");
  printf ("Fashion-MNIST training set: D = %d, S = %d, K = %d, H = %d; %d cores, workers %s\n", ...
          D, Sn, K, H, cores, mat2str (counts));
  printf ("(sharded: blocks of 4096 samples; ratio: the other call's time over the sharded call's;\n");
  printf (" peak extra: the caller's and its workers' together)\n");
  t_ref = bench_time (@() perceptron_objective (X(:, 1:4096), y, W2, W1, w), 3, 5);
  printf ("  machine check at the start: perceptron_objective on 4096 samples %.1f ms\n", 1e3 * t_ref);
end

% ---- the engine's own cost per call ----------------------------------------
% An empty sharded call (squash_interp of one element per worker), its
% parts as the layer times them (S.timing after each call: checking the
% call; writing the arguments and sending the jobs; waiting until every
% worker is done; reading the replies and results; joining the results;
% the whole call), the engine's parcellfun of a function that does
% nothing, and its setting up of the workers alone (what parcellfun does
% first on every call).
if (timing)
  printf ("the engine's cost per call (medians of 20 calls; the whole call by the caller's clock)\n");
  t_empty8 = [];
  for P = counts
    E = nanomex_shard ("squash_interp", zeros (1, P), "block", 1, "workers", P);
    [~, t_empty, parts_text] = sharded_parts (E, @() nanomex_sharded (E), 1, 20);
    n = parcellfun (P, @(k) k, num2cell (1:P));
    t_par = bench_time (@() parcellfun (P, @(k) k, num2cell (1:P)), 1, 20);
    t_init = bench_time (@() __parcellfun_initialize_job__ (@(k) k, pwd (), path (), 1), 0, 20);
    printf ("  %2d workers: empty sharded call %6.2f ms; parcellfun of nothing %6.2f ms, of which setting up the workers %6.2f ms\n", ...
            E.workers, 1e3 * t_empty, 1e3 * t_par, 1e3 * t_init);
    printf ("              empty sharded call's %s\n", parts_text);
    if (P == 8), t_empty8 = t_empty; end
    clear E
  end
  if (! isempty (t_empty8))
    printf ("  empty sharded call on 8 workers %.2f ms: %s\n", 1e3 * t_empty8, verdict (1e3 * t_empty8, 2, false));
  end
  printf ("  (the load path has %d folders; one Octave resets it in %.1f ms: path (path ()))\n", ...
          numel (strsplit (path (), pathsep ())), 1e3 * bench_time (@() path (path ()), 0, 5));
  % 64 MB of results from 8 workers, medians of 9: through the engine's
  % own pipes (8 jobs of bench_engine_job returning 8 MB each, the
  % workers set up for it once, as the sharded calls do), and a whole
  % sharded call that returns as much (squash_interp of 8 blocks of 1e6
  % elements; its results come back through files)
  P = __parcellfun_set_nproc_used__ (8);
  __parcellfun_initialize_job__ (@bench_engine_job, pwd (), path (), 1);
  t = zeros (2, 9);
  for r = 0:9
    t0 = tic ();
    sent = 0;
    for got = 1:8
      while (sent < 8 && __parcellfun_send_next_args__ (sent + 1, {sent + 1}))
        sent += 1;
      end
      __parcellfun_get_next_result__ ();
    end
    t(1, max (r, 1)) = toc (t0);
  end
  parcellfun_set_nproc (0);   % workers of the sharded call's own from here
  E = nanomex_shard ("squash_interp", zeros (8e6, 1), "block", 1e6, "workers", 8);
  for r = 0:9
    t0 = tic (); nanomex_sharded (E); t(2, max (r, 1)) = toc (t0);
  end
  t = median (t, 2);
  printf ("  64 MB of results from %d workers: the engine's own pipes carry them in %.0f ms (%.0f MB/s); a whole sharded call that returns 64 MB\n", ...
          P, 1e3 * t(1), 64 / t(1));
  printf ("  (squash_interp of 8 blocks of 8 MB: the module, the files and putting the result together) takes %.0f ms\n", 1e3 * t(2));
  clear E
  parcellfun_set_nproc (0);
end

% ---- the objectives ---------------------------------------------------------
% The peer's time comes from the peers' own child where it ran (OpenBLAS
% as a user has it); otherwise it is timed here.
for o = 1:rows (objectives)
  [module, args, nout, fone, fpeer, goal_one, goal_peer] = objectives{o, :};
  peer_label = "vs peer";
  if (timing)
    printf ("%s, all results, sharded over the samples\n", module);
    if (isfield (S.peer, module))
      fpeer = S.peer.(module);
      peer_label = "vs peer (own child)";
    end
  end
  for P = counts
    Sh = nanomex_shard (module, X, y, w, "workers", P);
    r = resident (Sh);
    pids = [r.pid];
    if (P == 1), pids = []; end
    fsh = @() nanomex_sharded (Sh, args{:});
    if (timing && P == counts(end))
      a = cell (1, nout); b = cell (1, nout);
      [a{:}] = fsh (); [b{:}] = fone ();
      printf ("  (sharded against one call: largest difference relative to the largest element %s)\n", ...
              mat2str (relative_difference (a, b), 2));
      files_line (args, a);
    end
    gone = []; gpeer = [];
    if (P == 8), gone = goal_one; gpeer = goal_peer; end
    key = sprintf ("%s_%d", module, P);
    S = bench_compare (S, [key "_one"], sprintf ("sharded, %2d workers, vs one call", Sh.workers), ...
                       fsh, fone, nout, runs, gone, pids);
    S = bench_compare (S, [key "_peer"], sprintf ("sharded, %2d workers, %s", Sh.workers, peer_label), ...
                       fsh, fpeer, nout, runs, gpeer, pids);
    if (timing && P == counts(end))
      bytes = [r.bytes];
      inputs = whos ("X"); inputs = inputs.bytes + 2 * 8 * Sn;
      rss = arrayfun (@rss_kb, pids) * 1024;
      printf ("  the workers hold %.1f MB of blocks in all (%.1f to %.1f MB each), the inputs are %.1f MB: once in all, goal %s; their processes %.0f MB resident in all (%.0f to %.0f MB each)\n", ...
              sum (bytes) / 1e6, min (bytes) / 1e6, max (bytes) / 1e6, inputs / 1e6, ...
              met{1 + (abs (sum (bytes) - inputs) < 0.01 * inputs)}, sum (rss) / 1e6, ...
              min (rss) / 1e6, max (rss) / 1e6);
    end
    clear Sh fsh
  end
  if (timing && cores > 8 && any (counts == 8))
    % the sharded call's time at a worker count: both its lines' medians, averaged
    at = @(P) mean ([S.times.(sprintf("%s_%d_one", module, P))(1), S.times.(sprintf("%s_%d_peer", module, P))(1)]);
    printf ("  %d workers (all cores) %.2f ms against 8 workers %.2f ms (each the mean of its two lines' medians): goal not slower: %s\n", ...
            cores, 1e3 * at (cores), 1e3 * at (8), met{1 + (at (cores) <= at (8))});
  end
end

% ---- projection_tree_eval -------------------------------------------------------
% A path of 80 inner nodes, each on a direction of its own, that every
% sample walks to the end (80 projections of 784 pixels a sample), on the
% training set: one call takes over 0.5 s.
depth = 80;
proj = [(1:depth)'; zeros(depth + 1, 1)];
thr = [1e300 * ones(depth, 1); zeros(depth + 1, 1)];
kids = [[(2:depth+1)' (depth+2:2*depth+1)']; zeros(depth + 1, 2)];
dirs = randn (D, depth) / 28;
mu = mean (X, 2);
targs = {proj, thr, kids, dirs, mu};
fone = @() projection_tree_eval (targs{1:3}, X, targs{4:5});
if (timing)
  t1 = bench_time (fone, 1, 3);
  printf ("projection_tree_eval, a path of %d nodes on %d directions, %d samples: one call %.0f ms (goal for 8 workers where it is at least 500 ms)\n", ...
          depth, depth, Sn, 1e3 * t1);
end
for P = counts
  [Sh, fsh, pids] = sharded_set ("projection_tree_eval", {X}, targs, P, fone, timing && P == counts(end));
  goal = [];
  if (P == 8), goal = 4; end
  S = bench_compare (S, sprintf ("projection_tree_eval_%d_one", P), sprintf ("sharded, %2d workers, vs one call", Sh.workers), ...
                     fsh, fone, 1, 5, goal, pids);
  clear Sh fsh
end

% ---- patch_project's full result ------------------------------------------------
% 5 x 5 patches (radius 2) of 8000 images with 32 x 32 interior positions
% (a Fashion-MNIST image in the middle, bordered to 36 x 36), one plane,
% projected on K = 8 directions: the result is 8 x 1024 x 8000. Against
% the same result as a user writes it without the layer (one module call
% per image into fresh zeros, patch_project_loop) and against the bound of
% any call that returns it: making the result in the caller (zeros, which
% writes every page) and writing its bytes into it once (an array of its
% size plus 0: making it and one pass over another array as large, what
% reading the workers' results in costs at least).
Ni = 8000; side = 32; rad = 2;
imgs = zeros (side + 2 * rad, side + 2 * rad, 1, Ni);
imgs(rad + 2 + (1:28), rad + 2 + (1:28), 1, :) = reshape (X(:, 1:Ni), 28, 28, 1, Ni);
basis = randn (8, 25); pmu = mean (X(1:25, :), 2);
pargs = {int32(rad), int32(side), int32(side), int32(1), basis, pmu};
result_size = [8, side * side, Ni];
fone = @() patch_project_loop (imgs, pargs);
if (timing)
  t1 = bench_time (fone, 1, 5);
  t_make = bench_time (@() zeros (result_size), 1, 5);
  B = ones (result_size);
  t_bound = bench_time (@() B + 0, 1, 5);
  clear B
  printf ("patch_project, full result, 5 x 5 patches of %d images of %d x %d positions, 1 plane, on 8 directions: %.1f MB\n", ...
          Ni, side, side, 8 * prod (result_size) / 1e6);
  printf ("  one call per image into fresh zeros %.0f ms; the bound: making the result alone %.0f ms, making it and writing it once %.0f ms (at most %.2fx one call)\n", ...
          1e3 * t1, 1e3 * t_make, 1e3 * t_bound, t1 / t_bound);
end
worst = Inf; worst_at = 0;
for P = counts
  [Sh, fsh, pids] = sharded_set ("patch_project", {imgs}, pargs, P, fone, timing && P == counts(end));
  goal = [];
  if (P == 8), goal = 1.5; end
  key = sprintf ("patch_project_%d_one", P);
  [S, parts_text] = sharded_line (S, key, sprintf ("sharded, %2d workers, vs one call per image", Sh.workers), ...
                                  Sh, fsh, fone, goal, pids);
  if (timing)
    printf ("    %.2fx the bound's time; the sharded call's %s\n", ...
            S.times.(key)(1) / t_bound, parts_text);
    if (P >= 2)
      ratio = S.times.(key)(2) / S.times.(key)(1);
      if (ratio < worst), worst = ratio; worst_at = P; end
    end
  end
  clear Sh fsh
end
if (timing && worst_at > 0)
  printf ("  at least as fast as one call per image at every worker count from 2 (slowest %.2fx, at %d workers): %s\n", ...
          worst, worst_at, met{1 + (worst >= 1)});
end
clear imgs

% ---- the demo's pooled patch features ---------------------------------------------
% toolbox/demo/demo_patch_features.m: every image's 5 x 5 patches (28 x 28
% positions, bordered to 32 x 32) projected on 8 directions, the rectified
% coefficients averaged over 4 x 4 blocks of positions: 784 features per
% image. The demo's serial loop (patch_features_loop) against the sharded
% call that pools each block on its worker ('then', demo_pooled_features)
% so that only the features cross; the same bits are checked first. Pooling
% a block at once is faster than image by image, so the same blocks pooled
% serially in the caller (patch_features_blocks) are shown too: what the
% workers add over the best serial code.
Nf = 8000;
fimgs = zeros (32, 32, 1, Nf);
fimgs(3:30, 3:30, 1, :) = reshape (X(:, 1:Nf), 28, 28, 1, Nf);
fargs = {int32(2), int32(28), int32(28), int32(1), basis, pmu};
fserial = @() patch_features_loop (fimgs, fargs);
fblock = 256;
if (timing)
  t_serial = bench_time (fserial, 1, 5);
  printf ("the demo's pooled patch features of %d images (5 x 5 patches, 28 x 28 positions, 8 directions; 784 features an image):\n", Nf);
  printf ("  the serial loop (one image at a time) %.0f ms, median of 5\n", 1e3 * t_serial);
  fblocks = @() patch_features_blocks (fimgs, fargs, fblock);
  assert (isequal (fblocks (), fserial ()));
  t_blocks = bench_time (fblocks, 1, 5);
  printf ("  the same serially in blocks of %d images, each pooled at once (patch_features_blocks) %.0f ms, median of 5 (%.2fx the loop)\n", ...
          fblock, 1e3 * t_blocks, t_serial / t_blocks);
  peer_serial = t_serial;
else
  peer_serial = fserial;
end
for P = counts
  try
    [Sh, fsh, pids] = sharded_set ("patch_project", {fimgs, "block", fblock, "then", @demo_pooled_features}, ...
                                   fargs, P, [], false);
  catch e
    if (timing)   % a layer without the per-block function refuses the option
      printf ("  sharded with 'then' (pooled on the workers): not available in this layer (%s)\n", e.message);
    end
    break;
  end
  if (P == counts(1))
    same = isequal (fsh (), fserial ());
    if (timing)
      printf ("  sharded with 'then', blocks of %d images: the same bits as the serial loop: %s\n", fblock, ...
              {"NO (not timed)", "yes"}{1 + same});
    end
    if (! same)
      break;
    end
  end
  goal = [];
  if (P == 8), goal = 5; end
  key = sprintf ("patch_features_%d", P);
  [S, parts_text] = sharded_line (S, key, sprintf ("sharded 'then', %2d workers, vs serial loop", Sh.workers), ...
                                  Sh, fsh, peer_serial, goal, pids);
  if (timing)
    printf ("    %.2fx the serial blocks; the sharded call's %s\n", t_blocks / S.times.(key)(1), parts_text);
  end
  clear Sh fsh
end
% What the layer gives without a per-block function: the full result
% sharded, then pooled in the caller.
if (timing && any (counts == 8))
  Sh = nanomex_shard ("patch_project", fimgs, "block", fblock, "workers", 8);
  ffull = @() demo_pooled_features (nanomex_sharded (Sh, fargs{:}));
  assert (isequal (ffull (), fserial ()));
  t_full = bench_time (ffull, 1, 5);
  printf ("  (for comparison: the full result sharded on %d workers and pooled in the caller %.0f ms, %.2fx the serial loop)\n", ...
          Sh.workers, 1e3 * t_full, t_serial / t_full);
  clear Sh ffull
end
clear fimgs

if (timing)
  t_ref = bench_time (@() perceptron_objective (X(:, 1:4096), y, W2, W1, w), 3, 5);
  printf ("  machine check at the end: perceptron_objective on 4096 samples %.1f ms\n", 1e3 * t_ref);
  % speed against workers (gnuplot's notices and Ghostscript's absence,
  % which a PNG does not need, are not shown)
  file = fullfile (pwd (), "bench_sharded.png");
  evalc ("plot_speed (S.times, counts, cores, file);");
  printf ("  plot of speed against workers: %s\n", file);
end
bench_finish (S);
