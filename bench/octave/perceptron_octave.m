% [f, dW2, dW1] = perceptron_octave (X, y, W2, W1, w, onehot):
% perceptron_objective in vectorised Octave on the BLAS, the benchmarks'
% peer (onehot: K x S, the labels as columns of the identity).
function [f, dW2, dW1] = perceptron_octave (X, y, W2, W1, w, onehot)
  e = exp (-(W1 * X));
  h = 1 ./ (e + 1) - 0.5;
  [f, z, sz] = softmax_likelihood (W2 * h, y, w);
  if (nargout > 1)
    delta = (onehot - z ./ sz) .* w;
    dW2 = delta * h';
    dW1 = ((W2' * delta) .* (e ./ (e + 1) .^ 2)) * X';
  end
end
