%PERCEPTRON_TRAIN  One SGD pass on a two-layer tanh network, in place.
%   [F, DW2, DW1] = PERCEPTRON_TRAIN(X, Y, W2, W1, WT, RATE) trains the
%   network of PERCEPTRON_OBJECTIVE, with tanh hidden units (read from a
%   table over [-10, 10] in steps of 0.01), by stochastic gradient ascent,
%   one sample at a time in column order. For each sample the steps are
%     dW2 = WT(t)*(onehot - p)*h' - 0.0004*W2
%     dW1 = (WT(t)*(W2'*(onehot - p)) .* (1 - h.^2))*x' - 0.0004*W1
%   and the weights move at once: W2 += RATE*dW2, W1 += 4*RATE*dW1, so the
%   next sample sees the updated weights.
%
%   The pass is sequential by definition (each sample's step starts from
%   the weights the previous sample left), so it does not split over
%   workers. For data-parallel training, minimise the objective of
%   PERCEPTRON_OBJECTIVE over blocks of samples on every core with
%   NANOMEX_SHARD and NANOMEX_SHARDED (e.g. by NANOMEX_LBFGS).
%
%   Arguments (real full double arrays)
%     X     D x S   the samples, one per column
%     Y     at least S elements: the class of each sample, 1..K, truncated
%           toward zero (2.7 counts as class 2)
%     W2    K x H   output weights: OVERWRITTEN with the trained values
%     W1    H x D   hidden weights: OVERWRITTEN with the trained values
%     WT    at least S elements: the weight of each sample
%     RATE  the learning rate (its first element); the hidden layer uses
%           4*RATE
%
%   Results
%     F     1 x 1   over the pass, the sum of WT(t)*ln p_c(t) minus, once per
%                   sample, 0.0001 times the sum of squares of all weights
%                   (with the weights in force at that sample)
%     DW2   K x H   the step of the last sample (not multiplied by RATE)
%     DW1   H x D   the step of the last sample
%   Only the results asked for are made; the weights are trained either
%   way. A sample whose softmax would overflow or underflow to a zero
%   probability for its class is computed with the largest score
%   subtracted, so the weights stay finite.
%
%   In place
%     PERCEPTRON_TRAIN writes the trained weights into the storage of W2 and
%     W1 (W below: either) without copying them, and cannot tell whose
%     storage that is. Pass as W only an array made fresh right before the
%     call, or call PERCEPTRON_TRAIN_FRESH, which returns the trained
%     weights as new arrays and changes no variable:
%       W2 = zeros(K, H) + W2init;  W1 = zeros(H, D) + W1init;     % safe
%       perceptron_train(X, y, W2, W1, wt, rate);
%     What else shares storage, in Octave and MATLAB: see NANOMEX_IN_PLACE.
%     W2 or W1 sharing storage with each other or with X, Y, WT or RATE is
%     refused (aliased).
%
%   Errors
%     nanomex:perceptron_train:nargin      fewer than 6 arguments
%     nanomex:perceptron_train:nargout     more than 3 results requested
%     nanomex:perceptron_train:argClass    an argument is not a real full
%                                          double array, or RATE is not a
%                                          real double
%     nanomex:perceptron_train:argSize     Y or WT has fewer than S
%                                          elements, or RATE is empty; 2^31
%                                          or more rows or columns
%     nanomex:perceptron_train:argShape    columns of W1 differ from rows of
%                                          X, columns of W2 from rows of W1,
%                                          or W2 has no rows while X has
%                                          samples
%     nanomex:perceptron_train:labelRange  a label is not finite or,
%                                          truncated, lies outside 1..K
%     nanomex:perceptron_train:aliased     W2 or W1 shares storage with
%                                          another argument
%     nanomex:outOfMemory                  a result or working array could
%                                          not be allocated
%     nanomex:internal                     an unexpected failure in the
%                                          module
%     nanomex:notBuilt                     the compiled module is not on the
%                                          path
%   Every argument, every label included, is checked before the first
%   update: a refused call leaves W2 and W1 untouched.
%
%   Example
%     W2 = zeros(2, 1) + [0.5; -0.5];  W1 = zeros(1, 1) + 0.3;
%     [f, dW2, dW1] = perceptron_train(1, 2, W2, W1, 1, 0.1);
%     % f = -0.8494, W2 is now [0.4833; -0.4833], W1 is 0.0905
%
%   See also NANOMEX_IN_PLACE, NANOMEX_ERRORS, PERCEPTRON_TRAIN_FRESH,
%   PERCEPTRON_OBJECTIVE, NANOMEX_SHARDED, SQUASH_INTERP.

function varargout = perceptron_train(varargin)
nanomex_not_built('perceptron_train');
end

%!test
%! W2 = zeros (2, 1) + [0.5; -0.5];  W1 = zeros (1, 1) + 0.3;
%! [f, dW2, dW1] = perceptron_train (1, 2, W2, W1, 1, 0.1);
%! assert (f, -0.849433068, 1e-9);
%! assert (W2, [0.483307671; -0.483307671], 1e-9);
%! assert (W1, 0.0904524584, 1e-10);

%!demo
%! % six passes of SGD on two separable classes; the objective rises
%! X = [randn(2, 100) - 1, randn(2, 100) + 1];  y = [ones(1, 100), 2 * ones(1, 100)];
%! W2 = zeros (2, 3) + randn (2, 3) / 2;  W1 = zeros (3, 2) + randn (3, 2) / 2;
%! f = zeros (1, 6);
%! for pass = 1:6
%!   f(pass) = perceptron_train (X, y, W2, W1, ones (1, 200), 0.05);
%! end
%! plot (1:6, f, "o-"); xlabel ("pass"); ylabel ("f"); title ("perceptron\\_train");
%! f
