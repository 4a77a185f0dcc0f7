%PERCEPTRON_TRAIN_FRESH  One SGD pass of PERCEPTRON_TRAIN, on new arrays.
%   [W2, W1, F, DW2, DW1] = PERCEPTRON_TRAIN_FRESH(X, Y, W2, W1, WT, RATE)
%   returns the weights W2 and W1 after one pass of PERCEPTRON_TRAIN,
%   followed by that module's results, and leaves the caller's W2 and W1,
%   and every variable that shares their storage, unchanged. It copies the
%   weights into fresh storage, trains the copies and returns them: value
%   semantics at the cost of one copy of each weight matrix.
%
%   Arguments, errors: as for PERCEPTRON_TRAIN (the errors come from it).
%
%   Example
%     [W2, W1, f] = perceptron_train_fresh(1, 2, [0.5; -0.5], 0.3, 1, 0.1)
%     % W2 = [0.4833; -0.4833], W1 = 0.0905, f = -0.8494
%
%   See also PERCEPTRON_TRAIN.

function [W2, W1, varargout] = perceptron_train_fresh(X, y, W2, W1, wt, rate)
W2 = nanomex_fresh_copy(W2);
W1 = nanomex_fresh_copy(W1);
n = max(nargout - 2, 0);
varargout = cell(1, n);
if n == 0
  perceptron_train(X, y, W2, W1, wt, rate);
else
  [varargout{1:n}] = perceptron_train(X, y, W2, W1, wt, rate);
end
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
