% PERCEPTRON_OBJECTIVE  Log-likelihood of a two-layer network and its gradient.
%
%   [f, dW2, dW1] = perceptron_objective (X, y, W2, W1, w)
%
%   The network has H hidden units with the shifted logistic activation
%   h = 1/(1 + exp(-W1*x)) - 0.5 and a softmax output over K classes,
%   p = softmax(W2*h); neither layer has a bias.
%
%   Arguments (all real full double arrays, none is changed):
%     X   D x S   the samples, one per column
%     y   at least S elements: y(t) is the class of sample t, 1..K; it is
%         truncated toward zero, so 2.7 counts as class 2
%     W2  K x H   output weights (K = rows of W2 is the number of classes)
%     W1  H x D   hidden weights
%     w   at least S elements: w(t) is the weight of sample t (any sign)
%
%   Results:
%     f    1 x 1  sum over t of w(t)*ln p_c(t): the weighted log-likelihood,
%                 to be maximised (not negated, not divided by S)
%     dW2  K x H  the gradient of f with respect to W2
%     dW1  H x D  the gradient of f with respect to W1
%   Only the results asked for are made. A sample whose softmax would
%   overflow (a score above about 709) or underflow to a zero probability
%   for its class is computed with the largest score subtracted, so f and
%   the gradients stay finite; where the hidden slope's exponential
%   overflows the slope is 0.
%
%   Errors (identifier nanomex:perceptron_objective:<reason>):
%     nargin      fewer than 5 arguments
%     nargout     more than 3 results requested
%     argClass    an argument is not a real full double array
%     argShape    columns of W1 differ from rows of X, columns of W2 from
%                 rows of W1, or W2 has no rows while X has samples
%     argSize     y or w has fewer than S elements
%     labelRange  a label is not finite or, truncated, lies outside 1..K
%   Nothing is computed when an argument is refused.
%
%   Example:
%     X = [1 0; 0 1];  y = [1 2];  w = [1 1];
%     [f, dW2, dW1] = perceptron_objective (X, y, zeros (2, 3), zeros (3, 2), w);
%     % f = 2*log(0.5); both gradients are zero at zero weights
%
%   See also PERCEPTRON_TRAIN, LOGISTIC_OBJECTIVE.
function varargout = perceptron_objective (varargin)
  error ("nanomex:perceptron_objective:notBuilt", ...
         ["perceptron_objective: the compiled module is not on the path. Build it with " ...
          "'make' at the top of the nanomex source tree, then addpath build/octave toolbox"]);
end

%!test
%! [f, dW2, dW1] = perceptron_objective ([1 0; 0 1], [1 2], zeros (2, 3), zeros (3, 2), [1 1]);
%! assert (f, 2 * log (0.5), 1e-15);
%! assert (dW2, zeros (2, 3));
%! assert (dW1, zeros (3, 2));
