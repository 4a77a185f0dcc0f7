%NANOMEX_DEMO  Every nanomex module at work on Fashion-MNIST.
%
%   nanomex_demo
%   nanomex_demo ('quick')
%   nanomex_demo (..., 'out', FOLDER, 'data', DATAFOLDER)
%
%   Loads Fashion-MNIST (60000 training and 10000 test images of 28 x 28
%   clothing items in ten classes; Debian's dataset-fashion-mnist package
%   puts it in /usr/share/datasets/fashion-mnist) and then
%     1. trains a two-layer tanh network with perceptron_train, shuffling the
%        samples with column_swap before every pass, predicting with
%        squash_interp;
%     2. trains the network with shifted-logistic hidden units with
%        perceptron_objective and L-BFGS (full batch, on a subset);
%     3. fits multinomial logistic regression with logistic_objective and
%        L-BFGS;
%     4. learns a 5 x 5 patch basis by PCA from patch_gather's patches,
%        projects every image's patches onto it with patch_project and fits
%        logistic regression on the pooled coefficients; sweeps a mosaic
%        column by column with patch_gather_column and takes thinned
%        patches with patch_gather_column_subsampled;
%     5. builds a tree of linear projections (principal directions, median
%        splits), evaluates it with projection_tree_eval and labels each leaf
%        by its majority class;
%   then prints the test accuracies beside published figures for comparable
%   classifiers, the time of every step, and writes PNG plots into FOLDER
%   (default: nanomex-demo in the current folder). 'quick' runs everything on
%   a subset in well under a minute. matmul_probe is shown at the end.
%
%   Returns a struct with the accuracies, times and plot files.

function report = nanomex_demo (varargin)
  opts = parse_options (varargin);
  q = opts.quick;
  t_all = tic ();
  say ('nanomex demo%s\n', ifelse (q, ' (quick subset)', ''));
  times = struct ();
  acc = struct ();

  %% 0. data -------------------------------------------------------------
  step ('Loading Fashion-MNIST from %s', opts.data);
  t0 = tic ();
  [Xtr, ytr, Xte, yte] = load_fashion_mnist (opts.data);
  if q
    Xtr = Xtr(:, 1:6000); ytr = ytr(1:6000);
    Xte = Xte(:, 1:2000); yte = yte(1:2000);
  end
  [D, S] = size (Xtr);
  K = 10;
  mu = mean (Xtr, 2);
  Xc = Xtr - mu;            % fresh arrays: column_swap works on them in place
  Xtc = Xte - mu;
  times.load = toc (t0);
  say ('   %d training and %d test images of %d pixels, %d classes (%.1f s)\n', ...
       S, columns(Xte), D, K, times.load);

  %% 1. tanh network, stochastic gradient ascent ---------------------------
  step ('Two-layer tanh network (H = 100) with perceptron_train');
  t0 = tic ();
  H = 100;
  randn ('state', 7); rand ('state', 7);
  W1 = randn (H, D) / sqrt (D);
  W2 = randn (K, H) / sqrt (H);
  % the starting rate, chosen on a held-out part of the training set
  hold = max (1, round (S / 6));
  fit = 1:(S - hold); val = (S - hold + 1):S;
  rates = [0.003 0.01 0.03];
  best = -inf;
  for r = rates
    V1 = W1 + 0; V2 = W2 + 0;          % fresh copies: the trainer writes in place
    perceptron_train (Xc(:, fit), ytr(fit), V2, V1, ones (1, numel (fit)), r);
    a = mean (predict_tanh (V2, V1, Xc(:, val)) == ytr(val));
    say ('   rate %-6g one pass on %d samples: held-out accuracy %.4f\n', r, numel (fit), a);
    if a > best, best = a; rate = r; end
  end
  passes = ifelse (q, 3, 6);
  y = ytr + 0; w = ones (1, S);
  curve = zeros (passes, 4);             % objective, train acc, test acc, rate
  for p = 1:passes
    shuffle = fisher_yates (S);
    column_swap (Xc, shuffle);           % the same exchanges for samples,
    column_swap (y, shuffle);            % labels
    column_swap (w, shuffle);            % and sample weights
    tp = tic ();
    f = perceptron_train (Xc, y, W2, W1, w, rate);
    tpass = toc (tp);
    tr = mean (predict_tanh (W2, W1, Xc) == y);
    te = mean (predict_tanh (W2, W1, Xtc) == yte);
    curve(p, :) = [f, tr, te, rate];
    say ('   pass %d  rate %-7g objective %12.1f  train %.4f  test %.4f  (%.1f s)\n', ...
         p, rate, f, tr, te, tpass);
    if p >= 2, rate = rate / 2; end
  end
  pred_tanh = predict_tanh (W2, W1, Xtc);
  acc.tanh_net = curve(end, 3);
  times.tanh_net = toc (t0);

  %% 2. shifted-logistic network, full batch L-BFGS ----------------------
  Hs = 64;
  Ss = min (S, ifelse (q, 3000, 15000));
  iters = ifelse (q, 40, 150);
  step ('Shifted-logistic network (H = %d) with perceptron_objective and L-BFGS, %d samples, %d iterations', ...
        Hs, Ss, iters);
  t0 = tic ();
  lambda = 1e-4;
  Xs = Xc(:, 1:Ss); ys = y(1:Ss); ws = ones (1, Ss) / Ss;
  theta0 = [reshape(randn (K, Hs) / sqrt (Hs), [], 1); reshape(randn (Hs, D) / sqrt (D), [], 1)];
  fun = @(th) net_loss (th, Xs, ys, ws, K, Hs, D, lambda);
  theta = nanomex_lbfgs (fun, theta0, struct ('maxiter', iters, 'report', progress (iters)));
  V2 = reshape (theta(1:K*Hs), K, Hs);
  V1 = reshape (theta(K*Hs+1:end), Hs, D);
  acc.logistic_net = mean (predict_shifted (V2, V1, Xtc) == yte);
  times.logistic_net = toc (t0);
  say ('   test accuracy %.4f (%.1f s)\n', acc.logistic_net, times.logistic_net);

  %% 3. multinomial logistic regression, L-BFGS ---------------------------
  iters = ifelse (q, 40, 150);
  step ('Multinomial logistic regression with logistic_objective and L-BFGS, %d iterations', iters);
  t0 = tic ();
  Xb = [Xtr; ones(1, S)];
  Wl = fit_logistic (Xb, ytr, K, 1e-4, iters);
  acc.logistic = mean (argmax (Wl * [Xte; ones(1, columns(Xte))]) == yte);
  times.logistic = toc (t0);
  say ('   test accuracy %.4f (%.1f s)\n', acc.logistic, times.logistic);

  %% 4. patches -----------------------------------------------------------
  step ('Patch basis by PCA from patch_gather, features by patch_project');
  t0 = tic ();
  r = 2; side = 2 * r + 1; L = side^2; Kb = 8;
  R = int32 (r); H28 = int32 (28); C1 = int32 (1);
  npca = ifelse (q, 300, 2000);
  sum_p = zeros (L, 1); sum_pp = zeros (L, L); count = 0;
  for n = 1:npca
    img = bordered (Xtr(:, n), r);
    P = zeros (L, 28 * 28);
    patch_gather (img, P, R, H28, H28, C1);
    sum_p = sum_p + sum (P, 2); sum_pp = sum_pp + P * P'; count = count + columns(P);
  end
  mpatch = sum_p / count;
  [V, E] = eig (sum_pp / count - mpatch * mpatch');
  [~, order] = sort (diag (E), 'descend');
  basis = V(:, order(1:Kb))';             % rows are the basis vectors
  say ('   basis of %d patches of %d x %d from %d images: %.1f%% of the variance\n', ...
       Kb, side, side, npca, 100 * sum (diag (E)(order(1:Kb))) / sum (diag (E)));
  % features: rectified coefficients, pooled over 4 x 4 blocks of positions
  nf = Kb * 2 * 49;
  Ftr = zeros (nf, S); Fte = zeros (nf, columns(Xte));
  tick = progress_counter (S + columns(Xte), '   projecting');
  for n = 1:S
    Ftr(:, n) = patch_features (Xtr(:, n), basis, mpatch, r, Kb);
    tick (n);
  end
  for n = 1:columns(Xte)
    Fte(:, n) = patch_features (Xte(:, n), basis, mpatch, r, Kb);
    tick (S + n);
  end
  fm = mean (Ftr, 2); fs = std (Ftr, 0, 2) + 1e-8;
  Ftr = (Ftr - fm) ./ fs; Fte = (Fte - fm) ./ fs;
  Wp = fit_logistic ([Ftr; ones(1, S)], ytr, K, 1e-4, ifelse (q, 40, 150));
  acc.patch_features = mean (argmax (Wp * [Fte; ones(1, columns(Fte))]) == yte);
  times.patches = toc (t0);
  say ('   logistic regression on %d pooled patch features: test accuracy %.4f (%.1f s)\n', ...
       nf, acc.patch_features, times.patches);

  % a column-at-a-time sweep over a large image: a mosaic of test images
  t0 = tic ();
  tiles = ifelse (q, 8, 20);
  mosaic = zeros (28 * tiles);
  for i = 1:tiles
    for j = 1:tiles
      mosaic((i-1)*28+(1:28), (j-1)*28+(1:28)) = reshape (Xte(:, (i-1)*tiles + j), 28, 28);
    end
  end
  Hm = rows(mosaic); img = bordered (mosaic(:), r, Hm, Hm);
  contrast = zeros (Hm);
  Pc = zeros (L, Hm);
  for c = 1:Hm
    patch_gather_column (img, Pc, R, int32 (Hm), int32 (Hm), C1, int32 (c));
    contrast(:, c) = std (Pc, 0, 1)';
  end
  Pall = zeros (L, Hm * Hm);
  patch_gather (img, Pall, R, int32 (Hm), int32 (Hm), C1);
  same_column = isequal (Pall(:, (Hm-1)*Hm + (1:Hm)), Pc);
  % thinned 9 x 9 windows (every second pixel of radius 4) for one column
  img4 = bordered (mosaic(:), 4, Hm, Hm);
  Pt = zeros (25, Hm);
  patch_gather_column_subsampled (img4, Pt, int32 (4), int32 (Hm), int32 (Hm), C1, int32 (1), int32 (2));
  Pf = zeros (81, Hm);
  patch_gather_column (img4, Pf, int32 (4), int32 (Hm), int32 (Hm), C1, int32 (1));
  thin = reshape (1:81, 9, 9)(1:2:9, 1:2:9);
  same_thin = isequal (Pt, Pf(thin(:), :));
  times.sweep = toc (t0);
  say ('   swept a %d x %d mosaic column by column with patch_gather_column: local contrast map (%.1f s)\n', ...
       Hm, Hm, times.sweep);
  say ('   last column equals the full gather''s: %s; thinned 9 x 9 patches equal the full ones'' subset: %s\n', ...
       yesno (same_column), yesno (same_thin));

  %% 5. projection tree ---------------------------------------------------
  depth = ifelse (q, 8, 12);
  step ('Tree of linear projections (depth %d, splits on 40 principal directions) with projection_tree_eval', depth);
  t0 = tic ();
  [dirs, ~] = top_directions (Xc, 40);
  [proj, thr, kids, leaf_class] = build_tree (Xtr, ytr, mu, dirs, depth, K);
  leaves_tr = projection_tree_eval (proj, thr, kids, Xtr, dirs, mu);
  leaves_te = projection_tree_eval (proj, thr, kids, Xte, dirs, mu);
  acc.tree = mean (leaf_class(leaves_te) == yte);
  acc.tree_train = mean (leaf_class(leaves_tr) == ytr);
  times.tree = toc (t0);
  say ('   %d nodes, %d leaves: train %.4f, test accuracy %.4f (%.1f s)\n', numel (proj), ...
       nnz (proj == 0), acc.tree_train, acc.tree, times.tree);

  %% results ----------------------------------------------------------------
  step ('Results on the Fashion-MNIST test set');
  rowsfmt = '   %-60s %8s %10s\n';
  say (rowsfmt, 'classifier', 'test acc', 'published');
  say (rowsfmt, 'tanh network, 100 hidden units (perceptron_train)', sprintf ('%.4f', acc.tanh_net), '~0.87');
  say (rowsfmt, sprintf ('shifted-logistic network, %d hidden (perceptron_objective)', Hs), ...
       sprintf ('%.4f', acc.logistic_net), '~0.87');
  say (rowsfmt, 'multinomial logistic regression (logistic_objective)', sprintf ('%.4f', acc.logistic), '~0.84');
  say (rowsfmt, 'logistic regression on patch features (patch_project)', sprintf ('%.4f', acc.patch_features), '-');
  say (rowsfmt, sprintf ('projection tree, depth %d (projection_tree_eval)', depth), sprintf ('%.4f', acc.tree), '~0.79');
  say ('   (published: the benchmark figures of the Fashion-MNIST authors for logistic\n');
  say ('    regression, a 100-unit multilayer perceptron and a decision tree)\n');
  say ('   time per step:');
  for f = fieldnames (times)'
    say (' %s %.1f s,', strrep (f{1}, '_', ' '), times.(f{1}));
  end
  say ('\n');

  %% plots ------------------------------------------------------------------
  step ('Writing plots');
  files = write_plots (opts.out, curve, pred_tanh, yte, basis, side, contrast);
  for f = files
    say ('   %s\n', f{1});
  end
  say ('   plots are in %s\n', opts.out);

  step ('matmul_probe ([1 2; 3 4], [5; 6]) prints the product and its ownership flag');
  matmul_probe ([1 2; 3 4], [5; 6]);

  times.total = toc (t_all);
  say ('\nnanomex demo finished in %.1f s\n', times.total);
  report = struct ('accuracy', acc, 'times', times, 'plots', {files}, 'curve', curve, ...
                   'quick', q, 'chance', 1 / K);
end

%% ---- options and output ---------------------------------------------------

function opts = parse_options (args)
  opts = struct ('quick', false, 'out', fullfile (pwd (), 'nanomex-demo'), ...
                 'data', '/usr/share/datasets/fashion-mnist');
  env = getenv ('NANOMEX_FASHION_MNIST');
  if ! isempty (env), opts.data = env; end
  i = 1;
  while i <= numel (args)
    switch lower (args{i})
      case 'quick'
        opts.quick = true; i = i + 1;
      case {'out', 'data'}
        opts.(lower (args{i})) = args{i + 1}; i = i + 2;
      otherwise
        error ('nanomex:demo', 'nanomex_demo: unknown option %s', args{i});
    end
  end
end

function say (varargin)
  printf (varargin{:});
  fflush (stdout);
end

function step (fmt, varargin)
  persistent n = 0;
  n = n + 1;
  say (['\n%d. ' fmt '\n'], n, varargin{:});
end

function v = ifelse (c, a, b)
  if c, v = a; else, v = b; end
end

function s = yesno (b)
  s = ifelse (b, 'yes', 'no');
end

% Prints "label k/n" about every 10% of n.
function tick = progress_counter (n, label)
  marks = unique (round ((1:10) * n / 10));
  tick = @(k) report_tick (k, n, marks, label);
end

function report_tick (k, n, marks, label)
  if any (k == marks)
    say ('%s %d/%d\n', label, k, n);
  end
end

% Reports the objective every tenth of the iterations of an optimiser.
function f = progress (iters)
  every = max (1, round (iters / 10));
  f = @(it, fx, x) report_iteration (it, fx, every);
end

function report_iteration (it, fx, every)
  if mod (it, every) == 0
    say ('   iteration %4d  objective %.6f\n', it, fx);
  end
end

%% ---- data -------------------------------------------------------------------

function [Xtr, ytr, Xte, yte] = load_fashion_mnist (folder)
  file = @(name) fullfile (folder, name);
  if ! exist (file ('train-images-idx3-ubyte.gz'), 'file')
    error ('nanomex:demo', ['nanomex_demo: Fashion-MNIST not found in %s; install Debian''s ', ...
           'dataset-fashion-mnist package or pass ''data'', FOLDER'], folder);
  end
  Xtr = images (nanomex_read_idx (file ('train-images-idx3-ubyte.gz')));
  ytr = double (nanomex_read_idx (file ('train-labels-idx1-ubyte.gz')))' + 1;
  Xte = images (nanomex_read_idx (file ('t10k-images-idx3-ubyte.gz')));
  yte = double (nanomex_read_idx (file ('t10k-labels-idx1-ubyte.gz')))' + 1;
end

% N x 28 x 28 uint8 (row, column) to 784 x N doubles in [0, 1], each column
% a column-major 28 x 28 image.
function X = images (A)
  X = reshape (permute (double (A) / 255, [2 3 1]), 28 * 28, []);
end

% A 784-element image (or any H x W one) with a zero border r wide, as a
% column of (H + 2r) * (W + 2r) doubles.
function img = bordered (x, r, H, W)
  if nargin < 3, H = 28; W = 28; end
  img = zeros (H + 2 * r, W + 2 * r);
  img(r + (1:H), r + (1:W)) = reshape (x, H, W);
  img = img(:);
end

%% ---- models -----------------------------------------------------------------

function pred = predict_tanh (W2, W1, X)
  pred = argmax (W2 * squash_interp (W1 * X));
end

function pred = predict_shifted (W2, W1, X)
  pred = argmax (W2 * (1 ./ (1 + exp (-(W1 * X))) - 0.5));
end

function k = argmax (scores)
  [~, k] = max (scores, [], 1);
end

% A Fisher-Yates shuffle as column_swap's exchanges: step c exchanges column c
% with a column drawn uniformly from c..n.
function P = fisher_yates (n)
  c = 1:n;
  P = int32 (c + floor (rand (1, n) .* (n - c + 1)));
end

% Negated, penalised objective of the shifted-logistic network and its gradient.
function [f, g] = net_loss (theta, X, y, w, K, H, D, lambda)
  W2 = reshape (theta(1:K*H), K, H);
  W1 = reshape (theta(K*H+1:end), H, D);
  [fo, dW2, dW1] = perceptron_objective (X, y, W2, W1, w);
  f = -fo + 0.5 * lambda * (theta' * theta);
  g = -[dW2(:); dW1(:)] + lambda * theta;
end

function W = fit_logistic (X, y, K, lambda, iters)
  S = columns(X);
  w = ones (1, S) / S;
  fun = @(W) logistic_loss (W, X, y, w, lambda);
  W = nanomex_lbfgs (fun, zeros (K, rows(X)), struct ('maxiter', iters, 'report', progress (iters)));
end

function [f, g] = logistic_loss (W, X, y, w, lambda)
  [fo, dW] = logistic_objective (X, y, W, w);
  f = -fo + 0.5 * lambda * sum (W(:) .^ 2);
  g = -dW + lambda * W;
end

function F = patch_features (x, basis, mpatch, r, Kb)
  coef = zeros (Kb, 28 * 28);
  patch_project (bordered (x, r), coef, int32 (r), int32 (28), int32 (28), int32 (1), basis, mpatch);
  % positive and negative parts, each averaged over 4 x 4 blocks of positions
  parts = [max(coef, 0); max(-coef, 0)];
  parts = reshape (parts, 2 * Kb, 4, 7, 4, 7);
  F = reshape (mean (mean (parts, 2), 4), [], 1);
end

% The leading principal directions of the columns of X (already centred).
function [dirs, vars] = top_directions (X, n)
  [V, E] = eig ((X * X') / columns(X));
  [vars, order] = sort (diag (E), 'descend');
  dirs = V(:, order(1:n));
  vars = vars(1:n);
end

% A tree of linear projections grown greedily, breadth first: every inner
% node splits on one of the leading principal directions, at the threshold
% (a midpoint between two samples' projections) with the least Gini
% impurity; a node at the last level, with fewer than 2*minleaf samples, or
% of one class only, is a leaf labelled by its majority class. Node n sends
% a sample to kids(n, 1) when its projection on dirs(:, proj(n)) is at most
% thr(n), as projection_tree_eval does.
function [proj, thr, kids, leaf_class] = build_tree (X, y, mu, dirs, depth, K)
  minleaf = 10;
  Z = dirs' * (X - mu);                 % projections of every sample
  proj = zeros (1, 0); thr = zeros (1, 0); kids = zeros (0, 2); leaf_class = zeros (1, 0);
  queue = {1:columns(X)}; level = 1;    % node n's samples are queue{n}
  n = 0;
  while n < numel (queue)
    n = n + 1;
    members = queue{n};
    counts = accumarray (y(members)', 1, [K 1]);
    [~, leaf_class(n)] = max (counts);
    proj(n) = 0; thr(n) = 0; kids(n, :) = [0 0];
    if level(n) > depth || numel (members) < 2 * minleaf || max (counts) == numel (members)
      continue;
    end
    [p, t] = best_split (Z(:, members), y(members), K, minleaf);
    if p == 0, continue; end
    v = Z(p, members);
    proj(n) = p; thr(n) = t;
    kids(n, :) = numel (queue) + [1 2];
    queue{end + 1} = members(v <= t); queue{end + 1} = members(v > t);
    level(end + 1:end + 2) = level(n) + 1;
  end
end

% The direction and threshold of least weighted Gini impurity, over every
% split point of every direction (rows of Z) that leaves minleaf samples on
% each side; p = 0 when there is none.
function [p, t] = best_split (Z, y, K, minleaf)
  m = columns(Z);
  onehot = zeros (m, K);
  onehot(sub2ind ([m K], 1:m, y)) = 1;
  total = sum (onehot, 1);
  best = inf; p = 0; t = 0;
  i = (minleaf:(m - minleaf))';
  for d = 1:rows(Z)
    [v, order] = sort (Z(d, :));
    left = cumsum (onehot(order, :), 1)(i, :);
    right = total - left;
    nl = i; nr = m - i;
    impurity = nl .* (1 - sum ((left ./ nl) .^ 2, 2)) + nr .* (1 - sum ((right ./ nr) .^ 2, 2));
    impurity(v(i) == v(i + 1)) = inf;     % no threshold between equal values
    [g, k] = min (impurity);
    if g < best
      best = g; p = d; t = (v(i(k)) + v(i(k) + 1)) / 2;
    end
  end
end

%% ---- plots ------------------------------------------------------------------

function files = write_plots (out, curve, pred, yte, basis, side, contrast)
  if ! exist (out, 'dir'), mkdir (out); end
  quiet = warning ('off', 'all');       % gnuplot's and print's notices
  restore = onCleanup (@() warning (quiet));
  graphics_toolkit ('gnuplot');
  files = {};
  h = figure ('visible', 'off', 'position', [0 0 800 600]);

  clf (h);
  subplot (2, 1, 1);
  plot (1:rows(curve), curve(:, 1), '-o');
  ylabel ('pass objective'); title ('tanh network trained by perceptron_train', 'interpreter', 'none');
  subplot (2, 1, 2);
  plot (1:rows(curve), curve(:, 2), '-o', 1:rows(curve), curve(:, 3), '-s');
  xlabel ('pass'); ylabel ('accuracy'); legend ('train', 'test', 'location', 'southeast');
  set (findobj (h, 'type', 'axes'), 'xtick', 1:rows(curve));
  files{end + 1} = save_plot (h, out, 'training_curve.png');

  clf (h);
  K = 10;
  cm = accumarray ([yte(:), pred(:)], 1, [K K]);
  imagesc (cm ./ sum (cm, 2)); axis square; colorbar;
  names = {'T-shirt', 'Trouser', 'Pullover', 'Dress', 'Coat', 'Sandal', 'Shirt', ...
           'Sneaker', 'Bag', 'Boot'};
  set (gca, 'xtick', 1:K, 'ytick', 1:K, 'yticklabel', names);
  xlabel ('predicted class (in the order of the rows)'); ylabel ('true class'); title ('confusion matrix, tanh network, test set');
  files{end + 1} = save_plot (h, out, 'confusion_matrix.png');

  clf (h);
  Kb = rows(basis);
  for k = 1:Kb
    subplot (2, ceil (Kb / 2), k);
    imagesc (reshape (basis(k, :), side, side)); axis image off; colormap (gray);
    title (sprintf ('%d', k));
  end
  files{end + 1} = save_plot (h, out, 'patch_basis.png');

  clf (h);
  x = linspace (-12, 12, 4801);
  subplot (2, 1, 1);
  plot (x, squash_interp (x), x, tanh (x), '--');
  legend ({'squash_interp', 'tanh'}, 'location', 'southeast', 'interpreter', 'none'); title ('table tanh');
  subplot (2, 1, 2);
  plot (x, squash_interp (x) - tanh (x));
  xlabel ('x'); ylabel ('squash_interp - tanh', 'interpreter', 'none');
  files{end + 1} = save_plot (h, out, 'squash_interp_error.png');

  clf (h);
  imagesc (contrast); axis image off; colormap (gray); colorbar;
  title ('local contrast, swept column by column with patch_gather_column', 'interpreter', 'none');
  files{end + 1} = save_plot (h, out, 'contrast_map.png');
  close (h);
end

function file = save_plot (h, out, name)
  file = fullfile (out, name);
  print (h, '-dpngcairo', '-r100', file);
end
