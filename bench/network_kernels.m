% perceptron_objective, logistic_objective and perceptron_train against the
% same computations written in vectorised Octave (matrix products), on the
% shape of Fashion-MNIST: D = 784, H = 100, K = 10, S = 60000.
%
% Run without OPENBLAS_NUM_THREADS set, the script starts itself twice, once
% with the BLAS on one thread and once on every thread, each run being one
% Octave process that times the modules and the Octave code side by side
% (median of several runs).
args = argv ();
moddir = "";
if (numel (args) >= 1), moddir = args{1}; end
me = mfilename ("fullpath");

if (isempty (getenv ("NANOMEX_BENCH_CHILD")))
  printf ("BLAS: %s\n", version ("-blas"));
  printf ("(figures are ratios: the Octave time over the module time; goal >= 1 for the\n");
  printf (" objectives, >= 3 for the trainer)\n");
  nthreads = nproc ();
  for th = unique ([1, nthreads])
    printf ("\n-- OPENBLAS_NUM_THREADS=%d --\n", th);
    cmd = sprintf ("NANOMEX_BENCH_CHILD=1 OPENBLAS_NUM_THREADS=%d OMP_NUM_THREADS=%d octave-cli --no-gui --norc --quiet %s.m %s 2>&1 | grep -v 'ignoring const execution_exception'", ...
                   th, th, me, moddir);
    system (cmd);
  end
  return;
end

if (! isempty (moddir)), addpath (moddir); end
D = 784; H = 100; K = 10; S = 60000;
rand ("seed", 7); randn ("seed", 7);
X = rand (D, S);                           % pixel-like inputs in [0, 1)
X(X < 0.5) = 0;                            % and about half of them zero, as in images
y = floor (rand (1, S) * K) + 1;
w = ones (1, S);
W1 = randn (H, D) * 0.05;
W2 = randn (K, H) * 0.1;
W = randn (K, D) * 0.01;
runs = 5;
onehot = full (sparse (y, 1:S, 1, K, S));

function [f, dW] = logistic_octave (X, y, W, w, onehot)
  s = W * X;
  s = s - max (s, [], 1);
  z = exp (s);
  sz = sum (z, 1);
  p = z ./ sz;
  idx = sub2ind (size (s), y, 1:columns (X));
  f = sum (w .* (s(idx) - log (sz)));
  dW = ((onehot - p) .* w) * X';
end

function [f, dW2, dW1] = perceptron_octave (X, y, W2, W1, w, onehot)
  e = exp (-(W1 * X));
  h = 1 ./ (e + 1) - 0.5;
  slope = e ./ (e + 1) .^ 2;
  s = W2 * h;
  s = s - max (s, [], 1);
  z = exp (s);
  sz = sum (z, 1);
  p = z ./ sz;
  idx = sub2ind (size (s), y, 1:columns (X));
  f = sum (w .* (s(idx) - log (sz)));
  delta = (onehot - p) .* w;
  dW2 = delta * h';
  dW1 = ((W2' * delta) .* slope) * X';
end

function t = median_time (fn, runs)
  ts = zeros (1, runs);
  for r = 1:runs
    tic; fn (); ts(r) = toc;
  end
  t = median (ts);
end

% Check the two agree before timing them.
[f1, g1] = logistic_objective (X, y, W, w);
[f2, g2] = logistic_octave (X, y, W, w, onehot);
err_l = max (abs (f1 - f2) / abs (f2), max (abs (g1(:) - g2(:))) / max (abs (g2(:))));
[f1, a1, b1] = perceptron_objective (X, y, W2, W1, w);
[f2, a2, b2] = perceptron_octave (X, y, W2, W1, w, onehot);
err_p = max ([abs(f1 - f2) / abs(f2), max(abs(a1(:) - a2(:))) / max(abs(a2(:))), ...
              max(abs(b1(:) - b2(:))) / max(abs(b2(:)))]);

t_lm = median_time (@() logistic_objective (X, y, W, w), runs);
t_lo = median_time (@() logistic_octave (X, y, W, w, onehot), runs);
t_pm = median_time (@() perceptron_objective (X, y, W2, W1, w), runs);
t_po = median_time (@() perceptron_octave (X, y, W2, W1, w, onehot), runs);
printf ("logistic_objective   module %7.3f s  Octave %7.3f s  ratio %5.2f  (relative difference %.1e)\n", ...
        t_lm, t_lo, t_lo / t_lm, err_l);
printf ("perceptron_objective module %7.3f s  Octave %7.3f s  ratio %5.2f  (relative difference %.1e)\n", ...
        t_pm, t_po, t_po / t_pm, err_p);

% The trainer: one pass of the module over all samples, against the same pass
% as an Octave loop over samples with vectorised per-sample steps, timed on
% the first S/10 samples and scaled to the whole pass.
T = tanh ((0:2000)' * 0.01 - 10);
function [W2, W1, f] = train_octave (X, y, W2, W1, w, rate, T)
  f = 0;
  K = rows (W2);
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
rate = 0.01;
St = S / 10;
ts = zeros (1, 3);
for r = 1:3
  A2 = W2 + 0; A1 = W1 + 0;
  tic; [fm, s2, s1] = perceptron_train (X, y, A2, A1, w, rate); ts(r) = toc;
end
t_tm = median (ts);
Xs = X(:, 1:St);
tic; [B2, B1, fo] = train_octave (Xs, y, W2, W1, w, rate, T); t_to = toc * (S / St);
A2 = W2 + 0; A1 = W1 + 0;
fm = perceptron_train (Xs, y, A2, A1, w, rate);
err_t = max (max (abs (A1(:) - B1(:))) / max (abs (B1(:))), abs (fm - fo) / abs (fo));
printf ("perceptron_train     module %7.3f s  Octave %7.3f s  ratio %5.2f  (Octave loop timed on %d samples and scaled; relative difference %.1e)\n", ...
        t_tm, t_to, t_to / t_tm, St, err_t);
