% perceptron_train seen from Octave: the worked sample, the same pass as an
% Octave loop over samples, and the weights left alone by refused input.

%!function [W2, W1, f, dW2, dW1] = reference (X, y, W2, W1, w, rate)
%!  T = tanh ((0:2000)' * 0.01 - 10);
%!  f = 0; dW2 = zeros (size (W2)); dW1 = zeros (size (W1));
%!  for t = 1:columns (X)
%!    x = X(:, t);
%!    a = min (max ((W1 * x + 10) * 100, 0), 2000);
%!    i = fix (a); k = min (i + 1, 2000); d = k - a;
%!    h = (1 - d) .* T(k + 1) + d .* T(i + 1);
%!    s = W2 * h;
%!    p = exp (s - max (s)); p = p / sum (p);
%!    c = fix (y(t));
%!    f = f + log (p(c)) * w(t) - 0.0001 * (sumsq (W2(:)) + sumsq (W1(:)));
%!    delta = -p; delta(c) += 1;
%!    dW2 = w(t) * delta * h' - 0.0004 * W2;
%!    dW1 = (w(t) * (W2' * delta) .* (1 - h .* h)) * x' - 0.0004 * W1;
%!    W2 += rate * dW2;
%!    W1 += 4 * rate * dW1;
%!  end
%!endfunction

%!test
%! % the worked sample: D = H = S = 1, K = 2
%! W2 = [0.5; -0.5] + 0; W1 = 0.3 + 0;
%! [f, dW2, dW1] = perceptron_train (1, 2, W2, W1, 1, 0.1);
%! assert (f, -0.849433068, 1e-9);
%! assert (dW2, [-0.166923292; 0.166923292], 1e-9);
%! assert (dW1, -0.523868854, 1e-9);
%! assert (W2, [0.483307671; -0.483307671], 1e-9);
%! assert (W1, 0.0904524584, 1e-10);

%!test
%! % a pass over 30 samples against the Octave loop, the weights trained in place
%! randn ("seed", 9); rand ("seed", 9);
%! X = randn (6, 30); y = floor (rand (1, 30) * 3) + 1.5; w = rand (1, 30) + 0.5;
%! V2 = randn (3, 4); V1 = randn (4, 6) / 3;
%! W2 = V2 + 0; W1 = V1 + 0;   % fresh arrays: W(:) = V would share V's storage
%! [f, dW2, dW1] = perceptron_train (X, y, W2, W1, w, 0.05);
%! [R2, R1, rf, r2, r1] = reference (X, y, V2, V1, w, 0.05);
%! assert (W2, R2, 1e-12); assert (W1, R1, 1e-12);
%! assert (f, rf, 1e-11); assert (dW2, r2, 1e-12); assert (dW1, r1, 1e-12);
%! % fewer results train the same weights
%! W2 = V2 + 0; W1 = V1 + 0;   % fresh arrays: W(:) = V would share V's storage
%! g = perceptron_train (X, y, W2, W1, w, 0.05);
%! assert (g, f); assert (W1, R1, 1e-12);

%!test
%! % rate 0: weights unchanged, the penalty counted once per sample
%! X = [1 -1 2; 0.5 0 1]; y = [1 2 2]; w = [1 2 0];
%! V2 = [0.3 -0.2; 0.1 0.4]; V1 = [0.5 -0.5; 0.25 1];
%! W2 = V2 + 0; W1 = V1 + 0;
%! f = perceptron_train (X, y, W2, W1, w, 0);
%! assert (W2, V2); assert (W1, V1);
%! [~, ~, rf] = reference (X, y, V2, V1, w, 0);
%! assert (f, rf, 1e-13);
%! % S = 0 leaves everything alone
%! [f, dW2, dW1] = perceptron_train (zeros (2, 0), [], W2, W1, [], 0.1);
%! assert (f, 0); assert (dW2, zeros (2)); assert (dW1, zeros (2)); assert (W1, V1);

%!test
%! % a score of about 1000 and scores of 0 and -800: finite weights
%! for V2 = {[1000; 0], [0; -800]}
%!   for c = 1:2
%!     W2 = V2{1} + 0; W1 = ones (1);
%!     [f, dW2, dW1] = perceptron_train (100, c, W2, W1, 1, 0.1);
%!     assert (all (isfinite ([f; dW2; dW1; W2; W1])));
%!   end
%! end

%!test
%! % refused input, a bad label last of all included: the weights stay as they were
%! X = ones (2, 3); V2 = [1 2; 3 4]; V1 = [5 6; 7 8];
%! W2 = V2 + 0; W1 = V1 + 0;
%! bad = {{X, [1 2 3], W2, W1, [1 1 1], 0.1}, {X, [1 2 NaN], W2, W1, [1 1 1], 0.1}, ...
%!        {X, [1 2 2], W2, W1, [1 1], 0.1}, {X, [1 2 2], W2, W1, [1 1 1], int32(1)}, ...
%!        {X, [1 2 2], W2, W1, [1 1 1], []}, {ones(3, 3), [1 2 2], W2, W1, [1 1 1], 0.1}};
%! why = {"labelRange", "labelRange", "argSize", "argClass", "argSize", "argShape"};
%! for k = 1:numel (bad)
%!   expect_error (["nanomex:perceptron_train:" why{k}], @() perceptron_train (bad{k}{:}));
%!   assert (W2, V2); assert (W1, V1);
%! end

%!test
%! % the labels sharing the trained weights' storage (this crashed Octave:
%! % the first update turned them into class numbers beyond K)
%! W2 = zeros (2, 3) + 1; W1 = zeros (3, 2) + 0.1;
%! expect_error ("nanomex:perceptron_train:aliased", ...
%!               @() perceptron_train ([1 2; 3 4], W2, W2, W1, [1 1], 0.1), ...
%!               "argument 3 \\(W2\\) shares storage with argument 2 \\(y\\)");
%! assert (W2, ones (2, 3)); assert (W1, 0.1 * ones (3, 2));

%!test
%! % every pair of a trained weight matrix and another argument, sharing
%! % storage by assignment (B = A): refused, nothing changed. The smallest
%! % network has one of everything, so that any array fits any role.
%! names = {"X", "y", "W2", "W1", "wt", "rate"};
%! for wr = 3:4
%!   for o = setdiff (1:6, wr)
%!     args = {1, 1, 0.5, 0.25, 1, 0.1};
%!     args{wr} = zeros (1, 1) + args{wr};
%!     args{o} = args{wr};   % shares its storage
%!     [a, b] = deal (min (wr, o), max (wr, o));
%!     if (! any ([a b] == 3) || ! any ([a b] == 4)), [a, b] = deal (wr, o); end
%!     expect_error ("nanomex:perceptron_train:aliased", @() perceptron_train (args{:}), ...
%!                   sprintf ("argument %d \\(%s\\) shares storage with argument %d \\(%s\\)", ...
%!                            a, names{a}, b, names{b}));
%!     assert (args{wr}, [0.5 0.25](wr - 2));
%!   end
%! end
%! % arguments that are only read may share
%! X = zeros (1, 1) + 1; W2 = zeros (2, 1) + [0.5; -0.5]; W1 = zeros (1, 1) + 0.3;
%! f = perceptron_train (X, 2, W2, W1, X, 0.1);
%! assert (f, -0.849433068, 1e-9);

%!error id=nanomex:perceptron_train:nargin perceptron_train (1, 1, 1, 1, 1)
%!error id=nanomex:perceptron_train:nargout [a, b, c, d] = perceptron_train (1, 1, 1, 1, 1, 1)
%!error id=nanomex:perceptron_train:argClass perceptron_train (1, 1, 1, 1, 1, single (1))
%!error id=nanomex:perceptron_train:argClass perceptron_train (1, 1, 1, 1, 1, 1i)
%!error id=nanomex:perceptron_train:argSize perceptron_train (1, 1, 1, 1, 1, [])
%!error <argument 3 \(W2\) needs at least 1 row> perceptron_train (1, 1, zeros (0, 1), 1, 1, 1)
%!error id=nanomex:perceptron_train:labelRange perceptron_train ([1 1], [1 2], 1, 1, [1 1], 1)
%!error id=nanomex:perceptron_train:argShape perceptron_train ([1; 1], 1, 1, 1, 1, 1)
