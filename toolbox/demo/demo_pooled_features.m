function F = demo_pooled_features(Q)
%DEMO_POOLED_FEATURES  The demo's pooled patch features of a block of images.
%   F = DEMO_POOLED_FEATURES(Q), Q the projections of n images' patches
%   (K x 784 x n, patch_project's result for 28 x 28 positions): the
%   rectified coefficients (positive and negative parts) averaged over
%   4 x 4 blocks of positions, 2*K*49 x n. Each part is pooled on its own
%   and only the pooled values are put together, so that no array twice
%   the size of Q is made. The demo runs it on each block of images where
%   the block was projected (NANOMEX_SHARD's 'then').
K = size(Q, 1);
n = size(Q, 3);
F = reshape([pooled(max(Q, 0), K, n); pooled(max(-Q, 0), K, n)], [], n);
end

function p = pooled(part, K, n)
% K x 1 x 7 x 1 x 7 x n: the means over 4 x 4 blocks of positions
p = mean(mean(reshape(part, K, 4, 7, 4, 7, n), 2), 4);
end
