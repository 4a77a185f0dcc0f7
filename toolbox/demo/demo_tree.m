function r = demo_tree(data, opts)
%DEMO_TREE  A tree of linear projections evaluated by projection_tree_eval.
%   R = DEMO_TREE(DATA, OPTS) grows a tree of linear projections on the
%   leading 40 principal directions of the training images (depth 12, or 8
%   with OPTS.quick), sends every training and test image down it with
%   PROJECTION_TREE_EVAL and labels each leaf by its majority class. R has
%   the test and training accuracies (acc, acc_train), the depth, the
%   numbers of nodes and leaves and the time.
if nargin < 2, opts = demo_options(); end
if opts.quick, depth = 8; else, depth = 12; end
demo_title(opts, ['Tree of linear projections (depth %d, splits on 40 principal directions) ' ...
                  'with projection_tree_eval'], depth);
t0 = tic();
dirs = top_directions(data.Xc, 40);
[proj, thr, kids, leaf_class] = build_tree(data.Xtr, data.ytr, data.mu, dirs, depth, data.K);
leaves_tr = projection_tree_eval(proj, thr, kids, data.Xtr, dirs, data.mu);
leaves_te = projection_tree_eval(proj, thr, kids, data.Xte, dirs, data.mu);
r.acc = mean(leaf_class(leaves_te) == data.yte);
r.acc_train = mean(leaf_class(leaves_tr) == data.ytr);
r.depth = depth;
r.nodes = numel(proj);
r.leaves = nnz(proj == 0);
r.time = toc(t0);
demo_say('   %d nodes, %d leaves: train %.4f, test accuracy %.4f (%.1f s)\n', r.nodes, ...
         r.leaves, r.acc_train, r.acc, r.time);
end

% The leading principal directions of the columns of X (already centred).
function dirs = top_directions(X, n)
[V, E] = eig((X * X') / size(X, 2));
[~, order] = sort(diag(E), 'descend');
dirs = V(:, order(1:n));
end

% A tree of linear projections grown greedily, breadth first: every inner
% node splits on one of the leading principal directions, at the threshold
% (a midpoint between two samples' projections) with the least Gini
% impurity; a node at the last level, with fewer than 2*minleaf samples, or
% of one class only, is a leaf labelled by its majority class. Node n sends
% a sample to kids(n, 1) when its projection on dirs(:, proj(n)) is at most
% thr(n), as projection_tree_eval does.
function [proj, thr, kids, leaf_class] = build_tree(X, y, mu, dirs, depth, K)
minleaf = 10;
Z = dirs' * (X - mu);                 % projections of every sample
proj = zeros(1, 0); thr = zeros(1, 0); kids = zeros(0, 2); leaf_class = zeros(1, 0);
queue = {1:size(X, 2)}; level = 1;    % node n's samples are queue{n}
n = 0;
while n < numel(queue)
  n = n + 1;
  members = queue{n};
  counts = accumarray(y(members)', 1, [K 1]);
  [~, leaf_class(n)] = max(counts);
  proj(n) = 0; thr(n) = 0; kids(n, :) = [0 0];
  if level(n) > depth || numel(members) < 2 * minleaf || max(counts) == numel(members)
    continue;
  end
  [p, t] = best_split(Z(:, members), y(members), K, minleaf);
  if p == 0, continue; end
  v = Z(p, members);
  proj(n) = p; thr(n) = t;
  kids(n, :) = numel(queue) + [1 2];
  queue{end + 1} = members(v <= t);
  queue{end + 1} = members(v > t);
  level(end + 1:end + 2) = level(n) + 1;
end
end

% The direction and threshold of least weighted Gini impurity, over every
% split point of every direction (rows of Z) that leaves minleaf samples on
% each side; p = 0 when there is none.
function [p, t] = best_split(Z, y, K, minleaf)
m = size(Z, 2);
onehot = zeros(m, K);
onehot(sub2ind([m K], 1:m, y)) = 1;
total = sum(onehot, 1);
best = inf; p = 0; t = 0;
i = (minleaf:(m - minleaf))';
for d = 1:size(Z, 1)
  [v, order] = sort(Z(d, :));
  left = cumsum(onehot(order, :), 1);
  left = left(i, :);
  right = total - left;
  nl = i; nr = m - i;
  impurity = nl .* (1 - sum((left ./ nl) .^ 2, 2)) + nr .* (1 - sum((right ./ nr) .^ 2, 2));
  impurity(v(i) == v(i + 1)) = inf;     % no threshold between equal values
  [g, k] = min(impurity);
  if g < best
    best = g; p = d; t = (v(i(k)) + v(i(k) + 1)) / 2;
  end
end
end
