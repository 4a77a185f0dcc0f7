% F = patch_features_pooled (Q): the demo's pooled patch features of a
% block of images' projections Q (K x 784 x n, patch_project's result for
% 28 x 28 positions), all images at once: the rectified coefficients
% (positive and negative parts) averaged over 4 x 4 blocks of positions,
% 2*K*49 x n, the same bits as patch_features_loop gives image by image.
% Each part is pooled on its own and only the pooled values are put
% together, so that no array twice the size of Q is made. The per-block
% function of the sharded features ('then').
function F = patch_features_pooled (Q)
  K = size (Q, 1);
  n = size (Q, 3);
  F = reshape ([pooled(max (Q, 0), K, n); pooled(max (-Q, 0), K, n)], [], n);
end

function p = pooled (part, K, n)
  % K x 1 x 7 x 1 x 7 x n: the means over 4 x 4 blocks of positions
  p = mean (mean (reshape (part, K, 4, 7, 4, 7, n), 2), 4);
end
