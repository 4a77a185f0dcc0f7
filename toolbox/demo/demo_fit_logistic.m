function W = demo_fit_logistic(X, y, K, lambda, iters)
%DEMO_FIT_LOGISTIC  Multinomial logistic regression by L-BFGS.
%   W = DEMO_FIT_LOGISTIC(X, Y, K, LAMBDA, ITERS) minimises the negated
%   objective of LOGISTIC_OBJECTIVE, averaged over the columns of X, plus
%   LAMBDA/2 times the sum of squared weights, from zero weights, for ITERS
%   iterations of NANOMEX_LBFGS; W is K x size(X, 1). The objective is
%   computed over blocks of the samples on every core (DEMO_SHARD).
S = size(X, 2);
w = ones(1, S) / S;
shards = demo_shard('logistic_objective', X, y, w);
fun = @(W) loss(W, shards, lambda);
W = nanomex_lbfgs(fun, zeros(K, size(X, 1)), struct('maxiter', iters, 'report', demo_progress(iters)));
end

function [f, g] = loss(W, shards, lambda)
[fo, dW] = nanomex_sharded(shards, W);
f = -fo + 0.5 * lambda * sum(W(:) .^ 2);
g = -dW + lambda * W;
end
