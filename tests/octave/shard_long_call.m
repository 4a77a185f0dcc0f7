% [S, X, y, wt, W2, W1, want] = shard_long_call (seconds_per_block, workers, options...)
%
% A perceptron_objective data set of two blocks of 10000 samples per
% worker, each about SECONDS_PER_BLOCK of work on this machine, made with
% nanomex_shard and OPTIONS; its arrays; and the bits of the call
% nanomex_sharded (S, W2, W1) computed serially (all three results).
function [S, X, y, wt, W2, W1, want] = shard_long_call (seconds_per_block, workers, varargin)
  randn ("seed", 7);
  D = 100; N = 20000 * workers; K = 3; H = max (round (8000 * seconds_per_block), 1);
  X = randn (D, N); y = mod (0:N-1, K) + 1; wt = ones (1, N);
  W2 = randn (K, H) / 40; W1 = randn (H, D) / 10;
  T = nanomex_shard ("perceptron_objective", X, y, wt, "block", 10000, "engine", "serial");
  want = cell (1, 3);
  [want{:}] = nanomex_sharded (T, W2, W1);
  S = nanomex_shard ("perceptron_objective", X, y, wt, "block", 10000, "workers", workers, varargin{:});
end
