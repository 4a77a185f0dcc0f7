% logistic_objective seen from Octave, against the same objective written
% with matrix products, the worked sample and finite differences.

%!function [f, dW] = reference (X, y, W, w)
%!  [D, S] = size (X); K = rows (W);
%!  s = W(:, 1:D) * X;
%!  s = s - max (s, [], 1);
%!  lz = log (sum (exp (s), 1));
%!  c = fix (y(1:S))(:)'; w = w(1:S)(:)';
%!  f = sum (w .* (s(sub2ind (size (s), c, 1:S)) - lz));
%!  dW = zeros (size (W));
%!  dW(:, 1:D) = ((full (sparse (c, 1:S, 1, K, S)) - exp (s - lz)) .* w) * X';
%!endfunction

%!shared X, y, W, w
%! randn ("seed", 5); rand ("seed", 5);
%! X = randn (7, 50); y = floor (rand (50, 1) * 3) + 1 + 0.9 * rand (50, 1);
%! W = randn (3, 8) / 2; w = rand (50, 1) * 2 - 0.5;

%!test
%! [f, dW] = logistic_objective (X, y, W, w);
%! [rf, rW] = reference (X, y, W, w);
%! assert (f, rf, 1e-12 * abs (rf));
%! assert (dW, rW, 1e-12 * max (abs (rW(:))));
%! assert (dW(:, 8), zeros (3, 1));        % a column beyond the rows of X

%!test
%! [~, dW] = logistic_objective (X, y, W, w);
%! expect_gradient (@(V) logistic_objective (X, y, V, w), W, dW);

%!test
%! % the worked sample: D = 2, K = 2, W zero, x = (1, 2), label 2, weight 3
%! [f, dW] = logistic_objective ([1; 2], 2, zeros (2), 3);
%! assert (f, 3 * log (0.5));
%! assert (dW, [-1.5 -3; 1.5 3]);
%! % K = 1 and S = 0
%! [f, dW] = logistic_objective (X, ones (50, 1), W(1, :), w);
%! assert (f, 0); assert (dW, zeros (1, 8), 1e-13);
%! [f, dW] = logistic_objective (zeros (7, 0), [], W, []);
%! assert (f, 0); assert (dW, zeros (3, 8));
%! [f, dW] = logistic_objective (zeros (7, 0), [], zeros (0, 7), []);
%! assert (size (dW), [0 7]);

%!test
%! % labels truncate; weight 0 adds nothing; negative weights count with their sign
%! [f, a] = logistic_objective (X, fix (y), W, w);
%! [g, b] = logistic_objective (X, y, W, w);
%! assert ([g; b(:)], [f; a(:)]);
%! [g, b] = logistic_objective ([X, ones(7, 1)], [y; 2.7], W, [w; 0]);
%! assert ([g; b(:)], [f; a(:)]);
%! [g, b] = logistic_objective (X, y, W, -w);
%! assert ([g; b(:)], -[f; a(:)]);

%!test
%! % a score of 1000; scores 0 and -800
%! [f, dW] = logistic_objective (1000, 2, [1; 0], 1);
%! assert ([f; dW], [-1000; -1000; 1000]);
%! [f, dW] = logistic_objective (1000, 1, [1; 0], 1);
%! assert ([f; dW], [0; 0; 0]);
%! [f, dW] = logistic_objective (800, 2, [0; -1], 1);
%! assert ([f; dW], [-800; -800; 800]);
%! % scores +Inf and -Inf: the softmax limit, not Inf - Inf
%! [f, dW] = logistic_objective ([1e308; 1e308], 1, [1 1; -1 -1], 1);
%! assert ([f; dW(:)], zeros (5, 1));
%! [f, dW] = logistic_objective ([1e308; 1e308], 1, [1 1; 1 1; 0 0], 1);
%! assert ([f; dW(:)], [log(0.5); 5e307; -5e307; 0; 5e307; -5e307; 0]);

%!test
%! f = logistic_objective (X, y, W, w);
%! logistic_objective (X, y, W, w);
%! assert (ans, f);

%!error id=nanomex:logistic_objective:nargin logistic_objective (1, 1, 1)
%!error id=nanomex:logistic_objective:nargout [a, b, c] = logistic_objective (1, 1, 1, 1)
%!error id=nanomex:logistic_objective:argClass logistic_objective ('a', 1, 1, 1)
%!error id=nanomex:logistic_objective:argClass logistic_objective (1, single (1), 1, 1)
%!error id=nanomex:logistic_objective:argClass logistic_objective (1, 1, int8 (1), 1)
%!error id=nanomex:logistic_objective:argClass logistic_objective (1, 1, 1, 1i)
%!error <argument 3 \(W\) needs at least 2 columns \(one per row of X\), got 1> logistic_objective ([1; 1], 1, 1, 1)
%!error <argument 3 \(W\) needs at least 1 row> logistic_objective (1, 1, zeros (0, 1), 1)
%!error id=nanomex:logistic_objective:argSize logistic_objective ([1 1], 1, 1, [1 1])
%!error id=nanomex:logistic_objective:argSize logistic_objective ([1 1], [1 1], 1, 1)
%!error <element 2 is 0.5> logistic_objective ([1 1], [1 0.5], 1, [1 1])
%!error <element 1 is 3; every label must lie in 1..2> logistic_objective (1, 3, [1; 1], 1)
%!error id=nanomex:logistic_objective:labelRange logistic_objective (1, NaN, 1, 1)
