% perceptron_objective seen from Octave, against the same objective written
% with matrix products, closed forms and finite differences.

%!function [f, dW2, dW1] = reference (X, y, W2, W1, w)
%!  K = rows (W2); S = columns (X);
%!  e = exp (-(W1 * X));
%!  h = 1 ./ (e + 1) - 0.5;
%!  slope = e ./ (e + 1) .^ 2;
%!  slope(isinf (e)) = 0;
%!  s = W2 * h;
%!  s = s - max (s, [], 1);
%!  lz = log (sum (exp (s), 1));
%!  p = exp (s - lz);
%!  c = fix (y(1:S));
%!  f = sum (w(1:S) .* (s(sub2ind (size (s), c, 1:S)) - lz));
%!  delta = (full (sparse (c, 1:S, 1, K, S)) - p) .* w(1:S);
%!  dW2 = delta * h';
%!  dW1 = ((W2' * delta) .* slope) * X';
%!endfunction

%!shared X, y, W2, W1, w
%! randn ("seed", 3); rand ("seed", 3);
%! X = randn (6, 40); y = floor (rand (1, 40) * 4) + 1 + 0.6 * rand (1, 40);
%! W2 = randn (4, 5); W1 = randn (5, 6) / 2; w = rand (1, 40) * 2 - 0.5;

%!test
%! [f, dW2, dW1] = perceptron_objective (X, y, W2, W1, w);
%! [rf, r2, r1] = reference (X, y, W2, W1, w);
%! assert (f, rf, 1e-12 * abs (rf));
%! assert (dW2, r2, 1e-12 * max (abs (r2(:))));
%! assert (dW1, r1, 1e-12 * max (abs (r1(:))));

%!test
%! % every gradient element against central differences of f
%! [~, dW2, dW1] = perceptron_objective (X, y, W2, W1, w);
%! expect_gradient (@(V) perceptron_objective (X, y, V, W1, w), W2, dW2);
%! expect_gradient (@(V) perceptron_objective (X, y, W2, V, w), W1, dW1);

%!test
%! % zero weights: p uniform, f = ln(1/K)*sum(w), gradients exactly zero
%! [f, dW2, dW1] = perceptron_objective (X, y, zeros (4, 5), zeros (5, 6), w);
%! assert (f, log (1/4) * sum (w), 1e-12);
%! assert (dW2, zeros (4, 5));
%! assert (dW1, zeros (5, 6));
%! % K = 1: f 0, gradients zero
%! [f, dW2, dW1] = perceptron_objective (X, ones (1, 40), W2(1,:), W1, w);
%! assert ([f, max(abs(dW2)), max(abs(dW1(:)))], [0 0 0]);
%! % S = 0
%! [f, dW2, dW1] = perceptron_objective (zeros (6, 0), [], W2, W1, []);
%! assert (f, 0); assert (dW2, zeros (4, 5)); assert (dW1, zeros (5, 6));

%!test
%! % labels truncate; a weight-0 sample adds nothing; negative weights count with their sign
%! [f, a, b] = perceptron_objective (X, fix (y), W2, W1, w);
%! [g, c, d] = perceptron_objective (X, y, W2, W1, w);
%! assert ([g; c(:); d(:)], [f; a(:); b(:)]);
%! [g, c, d] = perceptron_objective ([X, ones(6, 1)], [y, 2.9], W2, W1, [w, 0]);
%! assert ([g; c(:); d(:)], [f; a(:); b(:)]);
%! [g, c, d] = perceptron_objective (X, y, W2, W1, -w);
%! assert ([g; c(:); d(:)], -[f; a(:); b(:)]);

%!test
%! % extreme activations: a hidden pre-activation of -800, a score of 1000,
%! % scores 0 and -800; f and the gradients stay finite and exact
%! [f, dW2, dW1] = perceptron_objective (1, 1, [1; -1], -800, 1);
%! p1 = 1 / (1 + exp (1));
%! assert ([f; dW2; dW1], [log(p1); -0.5 * (1 - p1); 0.5 * (1 - p1); 0], 1e-15);
%! [f, dW2, dW1] = perceptron_objective (1, 2, [2000; 0], 800, 1);
%! assert ([f; dW2; dW1], [-1000; -0.5; 0.5; 0]);
%! [f, dW2, dW1] = perceptron_objective (1, 2, [0; -1600], 800, 1);
%! assert ([f; dW2; dW1], [-800; -0.5; 0.5; 0]);
%! % pre-activations +Inf (h = 0.5, slope 0) and scores +-1.5e308, whose
%! % difference lies beyond the double range (f = -Inf for class 2), and
%! % dW1 = 0 although W2'*delta lies beyond the double range
%! [f, dW2, dW1] = perceptron_objective ([1e308; 1e308], 2, [1.5e308 1.5e308; -1.5e308 -1.5e308], ones (2), 1);
%! assert ([f; dW2(:); dW1(:)], [-Inf; -0.5; 0.5; -0.5; 0.5; 0; 0; 0; 0]);
%! [f, dW2, dW1] = perceptron_objective ([1e308; 1e308], 1, [1.5e308 1.5e308; -1.5e308 -1.5e308], ones (2), 1);
%! assert ([f; dW2(:); dW1(:)], zeros (9, 1));

%!test
%! % only the requested results; statement form gives ans
%! f = perceptron_objective (X, y, W2, W1, w);
%! [g, d2] = perceptron_objective (X, y, W2, W1, w);
%! assert (g, f);
%! perceptron_objective (X, y, W2, W1, w);
%! assert (ans, f);

%!test
%! % refused input leaves every argument as it was
%! Xc = X + 0; W2c = W2 + 0; W1c = W1 + 0;
%! expect_error ("nanomex:perceptron_objective:labelRange", ...
%!               @() perceptron_objective (Xc, [y(1:39), 5], W2c, W1c, w));
%! assert (isequal (Xc, X) && isequal (W2c, W2) && isequal (W1c, W1));

%!test
%! % nothing is written in place: any arguments may share storage
%! A = zeros (2, 2) + [1 2; 0.5 -1]; B = A;
%! [f, dW2, dW1] = perceptron_objective (A, [1 1], B, A, [1 1]);
%! [g, e2, e1] = perceptron_objective (A, [1 1], A + 0, A + 0, [1 1]);
%! assert ([f; dW2(:); dW1(:)], [g; e2(:); e1(:)]);

%!error id=nanomex:perceptron_objective:nargin perceptron_objective (1, 1, 1, 1)
%!error id=nanomex:perceptron_objective:nargout [a, b, c, d] = perceptron_objective (1, 1, 1, 1, 1)
%!error id=nanomex:perceptron_objective:argClass perceptron_objective (single (1), 1, 1, 1, 1)
%!error id=nanomex:perceptron_objective:argClass perceptron_objective (1, int32 (1), 1, 1, 1)
%!error id=nanomex:perceptron_objective:argClass perceptron_objective (1, 1, 1i, 1, 1)
%!error id=nanomex:perceptron_objective:argClass perceptron_objective (1, 1, 1, sparse (1), 1)
%!error id=nanomex:perceptron_objective:argClass perceptron_objective (1, 1, 1, 1, true)
%!error <argument 4 \(W1\) needs 2 columns \(one per row of X\), got 3> perceptron_objective (ones (2, 1), 1, 1, ones (1, 3), 1)
%!error <argument 3 \(W2\) needs 2 columns \(one per row of W1\), got 1> perceptron_objective (1, 1, 1, [1; 1], 1)
%!error <argument 3 \(W2\) needs at least 1 row> perceptron_objective (1, 1, zeros (0, 1), 1, 1)
%!error <argument 2 \(y\) needs at least 2 elements> perceptron_objective ([1 1], 1, 1, 1, [1 1])
%!error <argument 5 \(wt\) needs at least 2 elements> perceptron_objective ([1 1], [1 1], 1, 1, 1)
%!error id=nanomex:perceptron_objective:labelRange perceptron_objective ([1 1], [1 0.5], 1, 1, [1 1])
%!error id=nanomex:perceptron_objective:labelRange perceptron_objective ([1 1], [1 2], 1, 1, [1 1])
%!error id=nanomex:perceptron_objective:labelRange perceptron_objective ([1 1], [NaN 1], 1, 1, [1 1])
%!error id=nanomex:perceptron_objective:labelRange perceptron_objective ([1 1], [1 Inf], 1, 1, [1 1])
