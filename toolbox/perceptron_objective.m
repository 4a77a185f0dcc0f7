%PERCEPTRON_OBJECTIVE  Log-likelihood of a two-layer network, and gradient.
%   [F, DW2, DW1] = PERCEPTRON_OBJECTIVE(X, Y, W2, W1, WT) returns the
%   weighted log-likelihood F of a two-layer classification network and its
%   gradients with respect to both weight matrices. The network has H hidden
%   units with the shifted logistic activation h = 1/(1 + exp(-W1*x)) - 0.5
%   and a softmax output over K classes, p = softmax(W2*h); neither layer
%   has a bias. F is to be maximised: not negated, not divided by S.
%
%   Arguments (real full double arrays; none is changed)
%     X    D x S   the samples, one per column
%     Y    at least S elements: Y(t) is the class of sample t, 1..K; it is
%          truncated toward zero, so 2.7 counts as class 2
%     W2   K x H   output weights (K = rows of W2 is the number of classes)
%     W1   H x D   hidden weights
%     WT   at least S elements: WT(t) is the weight of sample t (any sign)
%
%   Results
%     F    1 x 1   sum over t of WT(t)*ln p_c(t), c = Y(t)
%     DW2  K x H   the gradient of F with respect to W2
%     DW1  H x D   the gradient of F with respect to W1
%   Only the results asked for are computed. A sample whose softmax would
%   overflow (a score above about 709) or underflow to a zero probability
%   for its class is computed with the largest score subtracted. Scores of
%   +-Inf give the softmax limit: the classes at the largest score share
%   the probability equally, the others get 0. For finite X, F and the
%   gradients are then finite, except that F is -Inf for a sample whose
%   class has probability 0 in that limit (ln 0; NaN if the sample's weight
%   is 0), and NaN where a score is NaN or the limit does not exist. Where
%   the hidden slope's exponential overflows the slope is 0, and a hidden
%   unit whose slope is 0 (saturated) passes no gradient to DW1.
%
%   In place
%     Nothing: every argument is only read.
%
%   Errors
%     nanomex:perceptron_objective:nargin      fewer than 5 arguments
%     nanomex:perceptron_objective:nargout     more than 3 results requested
%     nanomex:perceptron_objective:argClass    an argument is not a real
%                                              full double array
%     nanomex:perceptron_objective:argShape    columns of W1 differ from rows
%                                              of X, columns of W2 from rows
%                                              of W1, or W2 has no rows while
%                                              X has samples
%     nanomex:perceptron_objective:argSize     Y or WT has fewer than S
%                                              elements; 2^31 or more rows
%                                              or columns
%     nanomex:perceptron_objective:labelRange  a label is not finite or,
%                                              truncated, lies outside 1..K
%     nanomex:outOfMemory                      a result or working array
%                                              could not be allocated
%     nanomex:internal                         an unexpected failure in the
%                                              module
%     nanomex:notBuilt                         the compiled module is not on
%                                              the path
%   Every argument is checked before anything is computed.
%
%   Example
%     X = [1 0; 0 1];  y = [1 2];  wt = [1 1];
%     [f, dW2, dW1] = perceptron_objective(X, y, zeros(2, 3), zeros(3, 2), wt)
%     % f = 2*log(0.5); both gradients are zero at zero weights
%
%   See also NANOMEX_ERRORS, PERCEPTRON_TRAIN, LOGISTIC_OBJECTIVE,
%   NANOMEX_LBFGS.

function varargout = perceptron_objective(varargin)
nanomex_not_built('perceptron_objective');
end

%!test
%! [f, dW2, dW1] = perceptron_objective ([1 0; 0 1], [1 2], zeros (2, 3), zeros (3, 2), [1 1]);
%! assert (f, 2 * log (0.5), 1e-15);
%! assert (dW2, zeros (2, 3));
%! assert (dW1, zeros (3, 2));

%!demo
%! % objective and gradients of a two-layer network, 4 hidden units, 3 classes
%! X = randn (5, 100);  y = randi (3, 1, 100);  wt = ones (1, 100);
%! W2 = randn (3, 4) / 2;  W1 = randn (4, 5) / 2;
%! [f, dW2, dW1] = perceptron_objective (X, y, W2, W1, wt);
%! printf ("f = %.4f; gradient norms %.4f and %.4f\n", f, norm (dW2), norm (dW1));
