%LOGISTIC_OBJECTIVE  Log-likelihood of multinomial logistic regression.
%   [F, DW] = LOGISTIC_OBJECTIVE(X, Y, W, WT) returns the weighted
%   log-likelihood F of multinomial logistic regression and its gradient DW
%   with respect to W. The model scores class k of a sample x as W(k,1:D)*x
%   and takes p = softmax(scores); there is no bias (append a row of ones
%   to X for one). F is to be maximised: it is not negated and not divided
%   by the number of samples.
%
%   Arguments (real full double arrays; none is changed)
%     X    D x S   the samples, one per column
%     Y    at least S elements: Y(t) is the class of sample t, 1..K; it is
%          truncated toward zero, so 2.7 counts as class 2
%     W    K x N   weights, N >= D; columns beyond D are not read
%     WT   at least S elements: WT(t) is the weight of sample t (any sign)
%
%   Results
%     F    1 x 1   sum over t of WT(t)*ln p_c(t), c = Y(t)
%     DW   K x N   the gradient of F with respect to W (0 beyond column D)
%   Only the results asked for are computed: F alone skips the gradient.
%   A sample whose softmax would overflow (a score above about 709) or
%   underflow to a zero probability for its class is computed with the
%   largest score subtracted. Scores of +-Inf give the softmax limit: the
%   classes at the largest score share the probability equally, the others
%   get 0. For finite X, F and DW are then finite, except that F is -Inf
%   for a sample whose class has probability 0 in that limit (ln 0; NaN if
%   the sample's weight is 0), and NaN where a score is NaN or the limit
%   does not exist.
%
%   In place
%     Nothing: every argument is only read.
%
%   Errors
%     nanomex:logistic_objective:nargin      fewer than 4 arguments
%     nanomex:logistic_objective:nargout     more than 2 results requested
%     nanomex:logistic_objective:argClass    an argument is not a real full
%                                            double array
%     nanomex:logistic_objective:argShape    W has fewer columns than X has
%                                            rows, or no rows while X has
%                                            samples
%     nanomex:logistic_objective:argSize     Y or WT has fewer than S
%                                            elements; 2^31 or more rows or
%                                            columns
%     nanomex:logistic_objective:labelRange  a label is not finite or,
%                                            truncated, lies outside 1..K
%     nanomex:outOfMemory                    a result or working array could
%                                            not be allocated
%     nanomex:internal                       an unexpected failure in the
%                                            module
%     nanomex:notBuilt                       the compiled module is not on
%                                            the path
%   Every argument is checked before anything is computed.
%
%   Example
%     [f, dW] = logistic_objective([1; 2], 2, zeros(2, 2), 3)
%     % f = 3*log(0.5), dW = [-1.5 -3; 1.5 3]
%
%   See also NANOMEX_ERRORS, PERCEPTRON_OBJECTIVE, NANOMEX_LBFGS.

function varargout = logistic_objective(varargin)
nanomex_not_built('logistic_objective');
end

%!test
%! [f, dW] = logistic_objective ([1; 2], 2, zeros (2, 2), 3);
%! assert (f, 3 * log (0.5));
%! assert (dW, [-1.5 -3; 1.5 3]);

%!demo
%! % objective and gradient of a 3-class logistic regression on 200 samples
%! X = [randn(2, 200); ones(1, 200)];  y = randi (3, 1, 200);  wt = ones (1, 200);
%! [f, dW] = logistic_objective (X, y, zeros (3, 3), wt);
%! printf ("f at zero weights: %.4f (200*log(1/3) = %.4f)\n", f, 200 * log (1/3));
%! dW
