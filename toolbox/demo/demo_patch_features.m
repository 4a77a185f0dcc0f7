function r = demo_patch_features(data, opts)
%DEMO_PATCH_FEATURES  Logistic regression on pooled patch projections.
%   R = DEMO_PATCH_FEATURES(DATA, OPTS) learns a basis of 8 patches of
%   5 x 5 pixels by PCA from the patches PATCH_GATHER takes of training
%   images, projects every image's patches onto it with PATCH_PROJECT,
%   pools the rectified coefficients over 4 x 4 blocks of positions and
%   fits logistic regression on those features. R has the basis (rows are
%   the basis vectors), its side, the test accuracy (acc) and the time.
if nargin < 2, opts = demo_options(); end
demo_title(opts, 'Patch basis by PCA from patch_gather, features by patch_project');
t0 = tic();
rad = 2; side = 2 * rad + 1; L = side^2; Kb = 8;
R = int32(rad); H28 = int32(28); C1 = int32(1);
if opts.quick, npca = 300; iters = 40; else, npca = 2000; iters = 150; end
S = size(data.Xtr, 2);
T = size(data.Xte, 2);

sum_p = zeros(L, 1); sum_pp = zeros(L, L); count = 0;
for n = 1:npca
  P = patch_gather_fresh(demo_bordered(data.Xtr(:, n), rad), R, H28, H28, C1);
  sum_p = sum_p + sum(P, 2);
  sum_pp = sum_pp + P * P';
  count = count + size(P, 2);
end
mpatch = sum_p / count;
[V, E] = eig(sum_pp / count - mpatch * mpatch');
e = diag(E);
[~, order] = sort(e, 'descend');
basis = V(:, order(1:Kb))';             % rows are the basis vectors
demo_say('   basis of %d patches of %d x %d from %d images: %.1f%% of the variance\n', ...
         Kb, side, side, npca, 100 * sum(e(order(1:Kb))) / sum(e));

% features: rectified coefficients, pooled over 4 x 4 blocks of positions,
% each block of images pooled where it was projected (on every core)
nf = Kb * 2 * 49;
images = zeros(28 + 2 * rad, 28 + 2 * rad, 1, S + T);
for n = 1:(S + T)
  if n <= S, x = data.Xtr(:, n); else, x = data.Xte(:, n - S); end
  images(:, :, 1, n) = reshape(demo_bordered(x, rad), 28 + 2 * rad, 28 + 2 * rad);
end
shards = nanomex_shard('patch_project', images, 'then', @demo_pooled_features);
clear images
F = nanomex_sharded(shards, R, H28, H28, C1, basis, mpatch);
demo_say('   %d images projected and pooled in %d blocks, %s\n', S + T, shards.blocks, ...
         demo_engine(shards));
clear shards
Ftr = F(:, 1:S); Fte = F(:, S + 1:end);
fm = mean(Ftr, 2); fs = std(Ftr, 0, 2) + 1e-8;
Ftr = (Ftr - fm) ./ fs; Fte = (Fte - fm) ./ fs;
W = demo_fit_logistic([Ftr; ones(1, S)], data.ytr, data.K, 1e-4, iters);
r.acc = mean(demo_argmax(W * [Fte; ones(1, T)]) == data.yte);
r.basis = basis;
r.side = side;
r.time = toc(t0);
demo_say('   logistic regression on %d pooled patch features: test accuracy %.4f (%.1f s)\n', ...
         nf, r.acc, r.time);
end
