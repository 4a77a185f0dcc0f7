function r = demo_shifted_network(data, opts)
%DEMO_SHIFTED_NETWORK  A shifted-logistic network fitted with L-BFGS.
%   R = DEMO_SHIFTED_NETWORK(DATA, OPTS) fits a two-layer network with 64
%   shifted-logistic hidden units to a subset of DATA (from DEMO_LOAD) by
%   full-batch L-BFGS on the negated, penalised objective of
%   PERCEPTRON_OBJECTIVE, computed over blocks of the samples on every core
%   (DEMO_SHARD). R has the test accuracy (acc) and the time.
if nargin < 2, opts = demo_options(); end
[D, S] = size(data.Xc);
K = data.K;
H = 64;
if opts.quick
  Ss = min(S, 3000); iters = 40;
else
  Ss = min(S, 15000); iters = 150;
end
demo_title(opts, ['Shifted-logistic network (H = %d) with perceptron_objective and L-BFGS, ' ...
                  '%d samples, %d iterations'], H, Ss, iters);
t0 = tic();
lambda = 1e-4;
randn('state', 11);
X = data.Xc(:, 1:Ss);
y = data.ytr(1:Ss);
w = ones(1, Ss) / Ss;
theta0 = [reshape(randn(K, H) / sqrt(H), [], 1); reshape(randn(H, D) / sqrt(D), [], 1)];
shards = demo_shard('perceptron_objective', X, y, w);
fun = @(th) loss(th, shards, K, H, D, lambda);
theta = nanomex_lbfgs(fun, theta0, struct('maxiter', iters, 'report', demo_progress(iters)));
W2 = reshape(theta(1:K*H), K, H);
W1 = reshape(theta(K*H+1:end), H, D);
r.acc = mean(demo_argmax(W2 * (1 ./ (1 + exp(-(W1 * data.Xtc))) - 0.5)) == data.yte);
r.hidden = H;
r.time = toc(t0);
demo_say('   test accuracy %.4f (%.1f s)\n', r.acc, r.time);
end

% Negated, penalised objective of the network and its gradient.
function [f, g] = loss(theta, shards, K, H, D, lambda)
W2 = reshape(theta(1:K*H), K, H);
W1 = reshape(theta(K*H+1:end), H, D);
[fo, dW2, dW1] = nanomex_sharded(shards, W2, W1);
f = -fo + 0.5 * lambda * (theta' * theta);
g = -[dW2(:); dW1(:)] + lambda * theta;
end
