% The sharded calls (nanomex_shard, nanomex_sharded) on the workers of
% octave-parallel over 1, 2, 4, 8 and all cores, against one call of the
% module and against the vectorised m-code peer with OpenBLAS on every
% thread; run by bench/sharded.m through bench_children. Data: the
% Fashion-MNIST training set (D = 784, S = 60000; K = 10, H = 100 as in
% network_kernel_peers.m). Also: the engine's own cost per call and where
% it comes from, the memory the workers hold, and a PNG plot of speed
% against workers.
1;
addpath (fileparts (mfilename ("fullpath")));
S = bench_session ();
timing = strcmp (S.mode, "time");
root = fileparts (fileparts (fileparts (mfilename ("fullpath"))));
addpath (fullfile (root, "toolbox"), "-end");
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
    t = arrayfun (@(P) times.(sprintf ("%s_%d_one", names{k}, P))(1), counts);
    t_one = times.(sprintf ("%s_%d_one", names{k}, counts(1)))(2);
    plot (counts, 1 ./ t, "o-", counts, repmat (1 / t_one, size (counts)), "--");
    legend_text = {"sharded", "one call"};
    if (k <= 2)
      t_peer = times.(sprintf ("%s_%d_peer", names{k}, counts(1)))(2);
      hold on; plot (counts, repmat (1 / t_peer, size (counts)), "-.", "linewidth", 2); hold off;
      legend_text{end+1} = sprintf ("peer, %d BLAS threads", cores);
    end
    legend (legend_text, "location", "northwest");
    title (names{k}, "interpreter", "none"); xlabel ("workers"); ylabel ("calls per second");
  end
  print (h, "-dpngcairo", "-r90", file);
  close (h);
end

folder = getenv ("NANOMEX_FASHION_MNIST");
if (isempty (folder)), folder = "/usr/share/datasets/fashion-mnist"; end
images = fullfile (folder, "train-images-idx3-ubyte.gz");
if (! exist (images, "file"))
  if (timing), printf ("  (Fashion-MNIST not found in %s: nothing to measure)\n", folder); end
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
if (timing)
  printf ("Fashion-MNIST training set: D = %d, S = %d, K = %d, H = %d; %d cores, workers %s\n", ...
          D, Sn, K, H, cores, mat2str (counts));
  printf ("(sharded: blocks of 4096 samples; ratio: the other call's time over the sharded call's;\n");
  printf (" peak extra: the caller's and its workers' together)\n");
  t_ref = bench_time (@() perceptron_objective (X(:, 1:4096), y, W2, W1, w), 3, 5);
  printf ("  machine check at the start: perceptron_objective on 4096 samples %.1f ms\n", 1e3 * t_ref);
end

% ---- the engine's own cost per call ----------------------------------------
% An empty sharded call (squash_interp of one element per worker), the
% engine's parcellfun of a function that does nothing, and its setting up
% of the workers alone (what parcellfun does first on every call).
if (timing)
  printf ("the engine's cost per call (median of 20 calls)\n");
  for P = counts
    E = nanomex_shard ("squash_interp", zeros (1, P), "block", 1, "workers", P);
    t_empty = bench_time (@() nanomex_sharded (E), 1, 20);
    n = parcellfun (P, @(k) k, num2cell (1:P));
    t_par = bench_time (@() parcellfun (P, @(k) k, num2cell (1:P)), 1, 20);
    t_init = bench_time (@() __parcellfun_initialize_job__ (@(k) k, pwd (), path (), 1), 0, 20);
    printf ("  %2d workers: empty sharded call %6.2f ms; parcellfun of nothing %6.2f ms, of which setting up the workers %6.2f ms\n", ...
            E.workers, 1e3 * t_empty, 1e3 * t_par, 1e3 * t_init);
    clear E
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
objectives = {"logistic_objective", {W}, 2, @() logistic_objective (X, y, W, w), ...
              @() logistic_octave (X, y, W, w, onehot), 2.5, 2
              "perceptron_objective", {W2, W1}, 3, @() perceptron_objective (X, y, W2, W1, w), ...
              @() perceptron_octave (X, y, W2, W1, w, onehot), 4, 3};
curves = struct ();
for o = 1:rows (objectives)
  [module, args, nout, fone, fpeer, goal_one, goal_peer] = objectives{o, :};
  if (timing)
    printf ("%s, all results, sharded over the samples\n", module);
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
    S = bench_compare (S, [key "_peer"], sprintf ("sharded, %2d workers, vs peer", Sh.workers), ...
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
end

% ---- projection_tree_eval and patch_project -----------------------------------
% The tree: a path of 80 inner nodes, each on a direction of its own,
% that every sample walks to the end (80 projections of 784 pixels a
% sample), on the training set: one call takes over 0.5 s. patch_project:
% 5 x 5 patches of 8000 images (bordered to 32 x 32), projected on 8
% directions, as the demo's patch features; one call is the loop of one
% module call per image.
depth = 80;
proj = [(1:depth)'; zeros(depth + 1, 1)];
thr = [1e300 * ones(depth, 1); zeros(depth + 1, 1)];
kids = [[(2:depth+1)' (depth+2:2*depth+1)']; zeros(depth + 1, 2)];
dirs = randn (D, depth) / 28;
mu = mean (X, 2);
targs = {proj, thr, kids, dirs, mu};
Ni = 8000;
imgs = zeros (32, 32, 1, Ni);
imgs(3:30, 3:30, 1, :) = reshape (X(:, 1:Ni), 28, 28, 1, Ni);
basis = randn (8, 25); pmu = mean (X(1:25, :), 2);
pargs = {int32(2), int32(28), int32(28), int32(1), basis, pmu};
one_patch = nanomex_shard ("patch_project", imgs, "engine", "serial", "block", Ni);
independent = {"projection_tree_eval", X, targs, @() projection_tree_eval (targs{1:3}, X, targs{4:5}), ...
               sprintf("a path of %d nodes on %d directions, %d samples", depth, depth, Sn), []
               "patch_project", imgs, pargs, @() nanomex_sharded (one_patch, pargs{:}), ...
               sprintf("5 x 5 patches of %d images of 28 x 28 on 8 directions", Ni), [8 28*28 Ni]};
for o = 1:rows (independent)
  [module, data, args, fone, what, result_size] = independent{o, :};
  if (timing)
    t1 = bench_time (fone, 1, 3);
    printf ("%s, %s: one call %.0f ms (goal for 8 workers where it is at least 500 ms)\n", ...
            module, what, 1e3 * t1);
  end
  if (timing && ! isempty (result_size))
    % Any call that returns patch_project's large result makes an array
    % of its size in the caller: making one alone (zeros, which writes
    % every page) bounds how much faster than one call a sharded call
    % can be.
    t_make = bench_time (@() zeros (result_size), 1, 3);
    printf ("  its result, %.1f MB, takes %.1f ms to make in the caller alone: at most %.1fx one call for any call that returns it\n", ...
            8 * prod (result_size) / 1e6, 1e3 * t_make, t1 / t_make);
  end
  for P = counts
    Sh = nanomex_shard (module, data, "workers", P);
    r = resident (Sh);
    pids = [r.pid];
    if (P == 1), pids = []; end
    fsh = @() nanomex_sharded (Sh, args{:});
    if (timing && P == counts(end))
      q = fsh ();
      assert (isequal (q, fone ()));
      files_line (args, q);
      clear q
    end
    goal = [];
    if (P == 8), goal = 4; end
    S = bench_compare (S, sprintf ("%s_%d_one", module, P), sprintf ("sharded, %2d workers, vs one call", Sh.workers), ...
                       fsh, fone, 1, 5, goal, pids);
    clear Sh fsh
  end
end
clear one_patch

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
