%PERCEPTRON_TRAIN_FRESH  One SGD pass of PERCEPTRON_TRAIN, on new arrays.
%   [W2, W1, F, DW2, DW1] = PERCEPTRON_TRAIN_FRESH(X, Y, W2, W1, WT, RATE)
%   returns the weights W2 and W1 after one pass of PERCEPTRON_TRAIN,
%   followed by that module's results, and leaves the caller's W2 and W1,
%   and every variable that shares their storage, unchanged. It copies the
%   weights into fresh storage, trains the copies and returns them: value
%   semantics at the cost of one copy of each weight matrix.
%
%   Arguments: as for PERCEPTRON_TRAIN; arguments after RATE are ignored.
%   One array may be given as both W2 and W1: each role gets its own copy.
%
%   Errors
%     Exactly those of PERCEPTRON_TRAIN for the same call, identifier and
%     message, raised by PERCEPTRON_TRAIN itself; six or more outputs ask it
%     for four or more results (nanomex:perceptron_train:nargout).
%     PERCEPTRON_TRAIN first checks the call with empty stand-ins that have
%     the weights' columns, so the counts, every argument's class, RATE and
%     W1's columns are checked before the weights are copied; the rest (W2's
%     columns against W1's rows, then the labels and sample weights against
%     X) is checked on the copies. A W2 or W1 that is not a real full double
%     array with fewer than 2^31 rows and columns (a struct, cell, function
%     handle, single, logical, char, sparse, or a complex array even with a
%     zero imaginary part) is not copied: it goes to PERCEPTRON_TRAIN as it
%     is, which refuses it (nanomex:perceptron_train:argClass or argSize)
%     before it writes anything.
%     Too few arguments give nanomex:perceptron_train:nargin. A copy that
%     cannot be made gives nanomex:outOfMemory. The copies are never refused
%     as aliased: they are fresh.
%
%   Example
%     [W2, W1, f] = perceptron_train_fresh(1, 2, [0.5; -0.5], 0.3, 1, 0.1)
%     % W2 = [0.4833; -0.4833], W1 = 0.0905, f = -0.8494
%
%   See also PERCEPTRON_TRAIN.

function varargout = perceptron_train_fresh(varargin)
varargout = cell(1, max(nargout, 1));
[varargout{:}] = nanomex_fresh_call('perceptron_train', varargin, max(nargout, 1));
end

%!test
%! V2 = [0.5; -0.5]; V1 = 0.3;
%! for k = 1:2           % literals in a loop: the same result every time
%!   [W2, W1, f, dW2, dW1] = perceptron_train_fresh (1, 2, V2, V1, 1, 0.1);
%!   assert (f, -0.849433068, 1e-9);
%!   assert (W2, [0.483307671; -0.483307671], 1e-9);
%!   assert (W1, 0.0904524584, 1e-10);
%! end
%! assert (V2, [0.5; -0.5]); assert (V1, 0.3);
%! W = [0.1 0.2; 0.3 0.4];   % one array in both roles is fine: each gets a copy
%! [A, B] = perceptron_train_fresh ([1; 2], 1, W, W, 1, 0.1);
%! [C, D] = perceptron_train_fresh ([1; 2], 1, W + 0, W + 0, 1, 0.1);
%! assert (A, C); assert (B, D); assert (W, [0.1 0.2; 0.3 0.4]);
%!error <y> perceptron_train_fresh (1, 3, [0.5; -0.5], 0.3, 1, 0.1)
