% LOGISTIC_OBJECTIVE  Log-likelihood of multinomial logistic regression and its gradient.
%
%   [f, dW] = logistic_objective (X, y, W, w)
%
%   The model scores class k of a sample x as W(k,1:D)*x and takes
%   p = softmax(scores); there is no bias.
%
%   Arguments (all real full double arrays, none is changed):
%     X   D x S   the samples, one per column
%     y   at least S elements: y(t) is the class of sample t, 1..K; it is
%         truncated toward zero, so 2.7 counts as class 2
%     W   K x N   weights, N >= D; columns beyond D are not read
%     w   at least S elements: w(t) is the weight of sample t (any sign)
%
%   Results:
%     f   1 x 1   sum over t of w(t)*ln p_c(t): the weighted log-likelihood,
%                 to be maximised (not negated, not divided by S)
%     dW  K x N   the gradient of f with respect to W (0 beyond column D)
%   Only the results asked for are made. A sample whose softmax would
%   overflow (a score above about 709) or underflow to a zero probability
%   for its class is computed with the largest score subtracted, so f and
%   dW stay finite.
%
%   Errors (identifier nanomex:logistic_objective:<reason>):
%     nargin      fewer than 4 arguments
%     nargout     more than 2 results requested
%     argClass    an argument is not a real full double array
%     argShape    W has fewer columns than X has rows, or no rows while X
%                 has samples
%     argSize     y or w has fewer than S elements
%     labelRange  a label is not finite or, truncated, lies outside 1..K
%   Nothing is computed when an argument is refused.
%
%   Example:
%     [f, dW] = logistic_objective ([1; 2], 2, zeros (2, 2), 3)
%     % f = 3*log(0.5), dW = [-1.5 -3; 1.5 3]
%
%   See also PERCEPTRON_OBJECTIVE.
function varargout = logistic_objective (varargin)
  error ("nanomex:logistic_objective:notBuilt", ...
         ["logistic_objective: the compiled module is not on the path. Build it with " ...
          "'make' at the top of the nanomex source tree, then addpath build/octave toolbox"]);
end

%!test
%! [f, dW] = logistic_objective ([1; 2], 2, zeros (2, 2), 3);
%! assert (f, 3 * log (0.5));
%! assert (dW, [-1.5 -3; 1.5 3]);
