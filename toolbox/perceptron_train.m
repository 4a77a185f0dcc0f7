% PERCEPTRON_TRAIN  One pass of stochastic gradient ascent on a two-layer network, in place.
%
%   [f, dW2, dW1] = perceptron_train (X, y, W2, W1, w, rate)
%
%   Trains the network of PERCEPTRON_OBJECTIVE, with tanh hidden units (read
%   from a table over [-10, 10] in steps of 0.01), one sample at a time in
%   column order. For each sample the steps are
%     dW2 = w(t)*(onehot - p)*h' - 0.0004*W2
%     dW1 = (w(t)*(W2'*(onehot - p)) .* (1 - h.^2))*x' - 0.0004*W1
%   and the weights move at once: W2 += rate*dW2, W1 += 4*rate*dW1, so the
%   next sample sees the updated weights.
%
%   Arguments (all real full double arrays):
%     X     D x S   the samples, one per column
%     y     at least S elements: the class of each sample, 1..K, truncated
%           toward zero (2.7 counts as class 2)
%     W2    K x H   output weights: OVERWRITTEN with the trained values
%     W1    H x D   hidden weights: OVERWRITTEN with the trained values
%     w     at least S elements: the weight of each sample
%     rate  the learning rate (its first element); the hidden layer uses 4*rate
%
%   Results:
%     f     1 x 1   over the pass, the sum of w(t)*ln p_c(t) minus, once per
%                   sample, 0.0001 times the sum of squares of all weights
%                   (with the weights in force at that sample)
%     dW2   K x H   the step of the last sample (not multiplied by rate)
%     dW1   H x D   the step of the last sample
%   Only the results asked for are made; the weights are trained either way.
%   A sample whose softmax would overflow or underflow to a zero probability
%   for its class is computed with the largest score subtracted, so the
%   weights stay finite.
%
%   In place: W2 and W1 are written in the caller's storage, and the write
%   reaches every variable sharing that storage: after V = W2, or W2(:) = V,
%   or when the array sits in a struct field or cell, all of them change;
%   an expression passed directly (a transpose, W2 + 0, ...) is a copy whose
%   training is lost. Safe pattern: make the weight arrays fresh right
%   before the call and keep them in plain variables, e.g.
%     W2 = zeros (K, H) + W2init;  W1 = zeros (H, D) + W1init;
%     perceptron_train (X, y, W2, W1, w, rate);
%
%   Errors (identifier nanomex:perceptron_train:<reason>):
%     nargin      fewer than 6 arguments
%     nargout     more than 3 results requested
%     argClass    an argument is not a real full double array, or rate is
%                 not a real double
%     argSize     y or w has fewer than S elements, or rate is empty
%     argShape    columns of W1 differ from rows of X, columns of W2 from
%                 rows of W1, or W2 has no rows while X has samples
%     labelRange  a label is not finite or, truncated, lies outside 1..K
%   Every argument, every label included, is checked before the first
%   update: a refused call leaves W2 and W1 untouched.
%
%   Example:
%     W2 = [0.5; -0.5] + 0;  W1 = 0.3 + 0;
%     [f, dW2, dW1] = perceptron_train (1, 2, W2, W1, 1, 0.1);
%     % f = -0.8494, W2 is now [0.4833; -0.4833], W1 is 0.0905
%
%   See also PERCEPTRON_OBJECTIVE.
function varargout = perceptron_train (varargin)
  error ("nanomex:perceptron_train:notBuilt", ...
         ["perceptron_train: the compiled module is not on the path. Build it with " ...
          "'make' at the top of the nanomex source tree, then addpath build/octave toolbox"]);
end

%!test
%! W2 = [0.5; -0.5] + 0;  W1 = 0.3 + 0;
%! [f, dW2, dW1] = perceptron_train (1, 2, W2, W1, 1, 0.1);
%! assert (f, -0.849433068, 1e-9);
%! assert (W2, [0.483307671; -0.483307671], 1e-9);
%! assert (W1, 0.0904524584, 1e-10);
