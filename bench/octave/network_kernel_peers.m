% perceptron_objective, logistic_objective and perceptron_train against the
% same computations in vectorised Octave (matrix products on OpenBLAS), run
% by bench/network_kernels.m through bench_children. Every line asks the
% module for exactly what its peer computes: the objective and every
% gradient, or the objective alone beside a peer that computes it alone.
% Data: the Fashion-MNIST training set when Debian's dataset-fashion-mnist
% is installed (or NANOMEX_FASHION_MNIST names its folder), and dense
% uniform random inputs of the same shape: D = 784, S = 60000, K = 10,
% H = 100.
1;
addpath (fileparts (mfilename ("fullpath")));
S = bench_session ();

% The peers: logistic_octave.m and perceptron_octave.m in this folder.

% One pass of the trainer as an Octave loop over samples with vectorised
% per-sample steps: the same table lookup, penalty and decay as the module.
function [W2, W1, f] = train_octave (X, y, W2, W1, w, rate, T)
  f = 0;
  for t = 1:columns (X)
    x = X(:, t);
    a = (W1 * x + 10) * 100;
    a = min (max (a, 0), 2000);
    i = floor (a); k = min (i + 1, 2000); d = k - a;
    h = (1 - d) .* T(k + 1) + d .* T(i + 1);
    slope = 1 - h .* h;
    s = W2 * h;
    z = exp (s - max (s));
    p = z / sum (z);
    c = y(t);
    f = f + log (p(c)) * w(t) - 0.0001 * (sumsq (W2(:)) + sumsq (W1(:)));
    delta = -p; delta(c) += 1;
    dW2 = w(t) * delta * h' - 0.0004 * W2;
    dW1 = (w(t) * (W2' * delta) .* slope) * x' - 0.0004 * W1;
    W2 += rate * dW2;
    W1 += (4 * rate) * dW1;
  end
end

function word = met_word (ok)
  if (ok), word = "met"; else, word = "missed"; end
end

function rel = relative_difference (a, b)
  rel = 0;
  for k = 1:numel (a)
    rel = max (rel, max (abs (a{k}(:) - b{k}(:))) / max (abs (b{k}(:))));
  end
end

K = 10; H = 100;
sets = {};
folder = getenv ("NANOMEX_FASHION_MNIST");
if (isempty (folder)), folder = "/usr/share/datasets/fashion-mnist"; end
images = fullfile (folder, "train-images-idx3-ubyte.gz");
if (exist (images, "file"))
  addpath (fullfile (fileparts (fileparts (fileparts (mfilename ("fullpath")))), "toolbox"), "-end");
  A = nanomex_read_idx (images);
  X = reshape (permute (double (A) / 255, [2 3 1]), 28 * 28, []);
  y = double (nanomex_read_idx (fullfile (folder, "train-labels-idx1-ubyte.gz")))' + 1;
  clear A;
  sets(end+1, :) = {"Fashion-MNIST training set", X, y};
elseif (strcmp (S.mode, "time"))
  printf ("  (Fashion-MNIST not found in %s: dense random inputs only)\n", folder);
end
[D, Sn] = deal (784, 60000);
rand ("seed", 7); randn ("seed", 7);
X = rand (D, Sn);
y = floor (rand (1, Sn) * K) + 1;
sets(end+1, :) = {"dense uniform random inputs in [0, 1)", X, y};
clear X y;
W1 = randn (H, D) * 0.05;
W2 = randn (K, H) * 0.1;
W = randn (K, D) * 0.01;
runs = 5;

for k = 1:rows (sets)
  [name, X, y] = sets{k, :};
  Sn = columns (X);
  w = ones (1, Sn);
  onehot = full (sparse (y, 1:Sn, 1, K, Sn));
  key = sprintf ("set%d", k);
  if (strcmp (S.mode, "time"))
    printf ("%s: D = %d, S = %d, K = %d, H = %d\n", name, rows (X), Sn, K, H);
    % The two sides agree before they are timed.
    a = cell (1, 2); b = cell (1, 2);
    [a{:}] = logistic_objective (X, y, W, w);
    [b{:}] = logistic_octave (X, y, W, w, onehot);
    a3 = cell (1, 3); b3 = cell (1, 3);
    [a3{:}] = perceptron_objective (X, y, W2, W1, w);
    [b3{:}] = perceptron_octave (X, y, W2, W1, w, onehot);
    printf ("  (largest relative difference to the peer: logistic %.1e, perceptron %.1e)\n", ...
            relative_difference (a, b), relative_difference (a3, b3));
    clear a b a3 b3;
  end
  S = bench_compare (S, [key "_logistic_all"], "logistic_objective, f and dW", ...
                     @() logistic_objective (X, y, W, w), ...
                     @() logistic_octave (X, y, W, w, onehot), 2, runs, 3);
  S = bench_compare (S, [key "_logistic_f"], "logistic_objective, f alone", ...
                     @() logistic_objective (X, y, W, w), ...
                     @() logistic_octave (X, y, W, w, onehot), 1, runs, []);
  S = bench_compare (S, [key "_perceptron_all"], "perceptron_objective, f, dW2 and dW1", ...
                     @() perceptron_objective (X, y, W2, W1, w), ...
                     @() perceptron_octave (X, y, W2, W1, w, onehot), 3, runs, 2);
  S = bench_compare (S, [key "_perceptron_f"], "perceptron_objective, f alone", ...
                     @() perceptron_objective (X, y, W2, W1, w), ...
                     @() perceptron_octave (X, y, W2, W1, w, onehot), 1, runs, []);
end

% The trainer, on the first data set: one pass of the module over all
% samples against the Octave loop, which is timed on the first S/10 samples
% and scaled to the whole pass. Both update the weights and return f.
% (Left out where NANOMEX_BENCH_NO_TRAINER is set: the runs for information.)
if (! isempty (getenv ("NANOMEX_BENCH_NO_TRAINER")))
  bench_finish (S);
  return;
end
[name, X, y] = sets{1, :};
Sn = columns (X); w = ones (1, Sn); rate = 0.01;
T = tanh ((0:2000)' * 0.01 - 10);
St = Sn / 10;
Xs = X(:, 1:St);
if (strcmp (S.mode, "memory"))
  S.mem.train = [bench_peak_mb(@() perceptron_train (X, y, W2 + 0, W1 + 0, w, rate), 3), ...
                 bench_peak_mb(@() train_octave (Xs, y, W2, W1, w, rate, T), 3)];
else
  ts = zeros (1, 3);
  for r = 1:3
    A2 = W2 + 0; A1 = W1 + 0;   % fresh weights, trained in place
    tic; [fm, s2, s1] = perceptron_train (X, y, A2, A1, w, rate); ts(r) = toc;
  end
  t_tm = median (ts);
  tic; [B2, B1, fo] = train_octave (Xs, y, W2, W1, w, rate, T); t_to = toc * (Sn / St);
  A2 = W2 + 0; A1 = W1 + 0;
  fm = perceptron_train (Xs, y, A2, A1, w, rate);
  err_t = max (max (abs (A1(:) - B1(:))) / max (abs (B1(:))), abs (fm - fo) / abs (fo));
  ratio = t_to / t_tm;
  printf ("%s, one training pass (the Octave loop timed on %d samples and scaled; relative difference %.1e)\n", ...
          name, St, err_t);
  if (isfield (S.mem, "train")), m = S.mem.train; else, m = [NaN NaN]; end
  printf ("  %-42s %9.2f ms  peer %9.2f ms  %6.2fx  goal >= 5: %-6s  peak extra %8.1f MB vs %8.1f MB (the loop on %d samples)\n", ...
          "perceptron_train", 1e3 * t_tm, 1e3 * t_to, ratio, met_word (ratio >= 5), m(1), m(2), St);
end
bench_finish (S);
