% [f, z, sz] = softmax_likelihood (s, y, w): for the peers, the weighted
% log-likelihood f of the softmax of the scores s (K x S, one column per
% sample) for the labels y and weights w, with the largest score of each
% column subtracted; z = exp of the shifted scores and sz their column sums.
function [f, z, sz] = softmax_likelihood (s, y, w)
  s = s - max (s, [], 1);
  z = exp (s);
  sz = sum (z, 1);
  idx = sub2ind (size (s), y, 1:columns (s));
  f = sum (w .* (s(idx) - log (sz)));
end
