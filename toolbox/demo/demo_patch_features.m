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

% features: rectified coefficients, pooled over 4 x 4 blocks of positions
nf = Kb * 2 * 49;
Ftr = zeros(nf, S); Fte = zeros(nf, T);
marks = unique(round((1:10) * (S + T) / 10));
for n = 1:(S + T)
  if n <= S
    Ftr(:, n) = features(data.Xtr(:, n), basis, mpatch, rad, Kb);
  else
    Fte(:, n - S) = features(data.Xte(:, n - S), basis, mpatch, rad, Kb);
  end
  if any(n == marks), demo_say('   projecting %d/%d\n', n, S + T); end
end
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

function F = features(x, basis, mpatch, rad, Kb)
coef = zeros(Kb, 28 * 28);
patch_project(demo_bordered(x, rad), coef, int32(rad), int32(28), int32(28), int32(1), basis, mpatch);
% positive and negative parts, each averaged over 4 x 4 blocks of positions
parts = [max(coef, 0); max(-coef, 0)];
parts = reshape(parts, 2 * Kb, 4, 7, 4, 7);
F = reshape(mean(mean(parts, 2), 4), [], 1);
end
