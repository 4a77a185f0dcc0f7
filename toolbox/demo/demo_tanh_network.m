function r = demo_tanh_network(data, opts)
%DEMO_TANH_NETWORK  A two-layer tanh network trained by perceptron_train.
%   R = DEMO_TANH_NETWORK(DATA, OPTS) trains a network with 100 tanh hidden
%   units on DATA (from DEMO_LOAD) by stochastic gradient ascent, one
%   PERCEPTRON_TRAIN pass at a time, with the samples shuffled by
%   COLUMN_SWAP before every pass and predictions made with SQUASH_INTERP.
%   The starting rate is chosen on a held-out part of the training set.
%   R has the test accuracy (acc), per pass the objective, train and test
%   accuracy and rate (curve), the test predictions (pred) beside the
%   test labels (truth), and the time.
if nargin < 2, opts = demo_options(); end
demo_title(opts, 'Two-layer tanh network (H = 100) with perceptron_train');
t0 = tic();
[D, S] = size(data.Xc);
K = data.K;
H = 100;
rand('state', 7); randn('state', 7);
W1init = randn(H, D) / sqrt(D);
W2init = randn(K, H) / sqrt(H);

% the starting rate, chosen on a held-out part of the training set
hold = max(1, round(S / 6));
fit = 1:(S - hold);
val = (S - hold + 1):S;
best = -inf;
for rate_try = [0.003 0.01 0.03]
  [V2, V1] = perceptron_train_fresh(data.Xc(:, fit), data.ytr(fit), W2init, W1init, ...
                                    ones(1, numel(fit)), rate_try);
  a = mean(predict(V2, V1, data.Xc(:, val)) == data.ytr(val));
  demo_say('   rate %-6g one pass on %d samples: held-out accuracy %.4f\n', ...
           rate_try, numel(fit), a);
  if a > best, best = a; rate = rate_try; end
end

% Fresh arrays for everything written in place: the weights by the
% trainer, the samples, labels and weights by the shuffles.
W2 = zeros(K, H) + W2init;
W1 = zeros(H, D) + W1init;
X = zeros(D, S) + data.Xc;
y = zeros(1, S) + data.ytr;
w = ones(1, S);
if opts.quick, passes = 3; else, passes = 6; end
curve = zeros(passes, 4);             % objective, train acc, test acc, rate
for p = 1:passes
  shuffle = fisher_yates(S);
  column_swap(X, shuffle);            % the same exchanges for samples,
  column_swap(y, shuffle);            % labels
  column_swap(w, shuffle);            % and sample weights
  tp = tic();
  f = perceptron_train(X, y, W2, W1, w, rate);
  tpass = toc(tp);
  tr = mean(predict(W2, W1, X) == y);
  te = mean(predict(W2, W1, data.Xtc) == data.yte);
  curve(p, :) = [f, tr, te, rate];
  demo_say('   pass %d  rate %-7g objective %12.1f  train %.4f  test %.4f  (%.1f s)\n', ...
           p, rate, f, tr, te, tpass);
  if p >= 2, rate = rate / 2; end
end
r.pred = predict(W2, W1, data.Xtc);
r.truth = data.yte;
r.acc = curve(end, 3);
r.curve = curve;
r.time = toc(t0);
end

function pred = predict(W2, W1, X)
pred = demo_argmax(W2 * squash_interp(W1 * X));
end

% A Fisher-Yates shuffle as column_swap's exchanges: step c exchanges column
% c with a column drawn uniformly from c..n.
function P = fisher_yates(n)
c = 1:n;
P = int32(c + floor(rand(1, n) .* (n - c + 1)));
end
