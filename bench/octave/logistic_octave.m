% [f, dW] = logistic_octave (X, y, W, w, onehot): logistic_objective in
% vectorised Octave on the BLAS, the benchmarks' peer (onehot: K x S, the
% labels as columns of the identity).
function [f, dW] = logistic_octave (X, y, W, w, onehot)
  [f, z, sz] = softmax_likelihood (W * X, y, w);
  if (nargout > 1)
    dW = ((onehot - z ./ sz) .* w) * X';
  end
end
