% F = patch_features_loop (images, args): the demo's pooled patch features
% (toolbox/demo/demo_patch_features.m) as its serial loop computes them,
% one image at a time: patch_project onto fresh zeros of K x 784, the
% rectified coefficients (positive and negative parts) averaged over 4 x 4
% blocks of the 28 x 28 positions; F is 2*K*49 x N, one column per image
% (along dimension 4 of IMAGES, bordered for ARGS: RADIUS, HEIGHT = WIDTH
% = 28, PLANES, BASIS, MU).
function F = patch_features_loop (images, args)
  K = size (args{5}, 1);
  count = size (images, 4);
  F = zeros (2 * K * 49, count);
  for n = 1:count
    coef = zeros (K, 28 * 28);
    patch_project (images(:, :, :, n), coef, args{:});
    parts = [max(coef, 0); max(-coef, 0)];
    parts = reshape (parts, 2 * K, 4, 7, 4, 7);
    F(:, n) = reshape (mean (mean (parts, 2), 4), [], 1);
  end
end
