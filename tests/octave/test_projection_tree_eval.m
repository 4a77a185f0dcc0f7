% projection_tree_eval seen from Octave.

%!function leaves = ref_descent (np, nt, nc, X, V, mu)
%!  % level by level over all samples at once
%!  node = ones (1, columns (X));
%!  Xc = X - mu(1:rows (X));
%!  live = fix (np(node)) != 0;
%!  while any (live)
%!    p = fix (np(node(live)));
%!    v = sum (Xc(:, live) .* V(:, p), 1);
%!    side = 1 + (v > nt(node(live))(:)');
%!    node(live) = fix (nc(sub2ind (size (nc), node(live), side)));
%!    live = fix (np(node)) != 0;
%!  end
%!  leaves = node;
%!endfunction

%!test
%! % the three-node tree: projections 0.5, 0 and -1
%! leaves = projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], [0.5 0 -1], 1, 0);
%! assert (leaves, [3 2 2]);

%!test
%! assert (projection_tree_eval (0, 0, [0 0], ones (3, 4), zeros (3, 0), zeros (3, 1)), ones (1, 4));
%! assert (size (projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], zeros (1, 0), 1, 0)), [1 0]);
%! % 2^26 directions with no element: the call costs what its tree costs
%! assert (projection_tree_eval (0, 0, [1 1], zeros (0, 3), zeros (0, 2^26), []), ones (1, 3));
%! assert (projection_tree_eval ([2^26 0 0], [0 0 0], [2 3; 0 0; 0 0], zeros (0, 3), zeros (0, 2^26), []), [2 2 2]);

%!test
%! % a complete tree of depth 7 against a level-by-level descent
%! d = 7; inner = 2^d - 1; nodes = 2*inner + 1; D = 6; K = 5;
%! np = [randi(K, inner, 1); zeros(inner + 1, 1)];
%! nt = [0.3 * randn(inner, 1); zeros(inner + 1, 1)];
%! nc = [2*(1:inner)' 2*(1:inner)'+1; zeros(inner + 1, 2)];
%! X = randn (D, 333); X(:, 1:5) = 0;
%! V = randn (D, K); mu = zeros (D, 1);
%! assert (projection_tree_eval (np, nt, nc, X, V, mu), ref_descent (np, nt, nc, X, V, mu));

%!error id=nanomex:projection_tree_eval:cycle projection_tree_eval ([1 1 0], [0 0 0], [2 3; 1 3; 0 0], 1, 1, 0)
%!error <element \(1,2\) is 4; a child must lie in 1..3> projection_tree_eval ([1 0 0], [0 0 0], [2 4; 0 0; 0 0], 1, 1, 0)
%!error <element 1 is 2; an inner node's direction must lie in 1..1> projection_tree_eval ([2 0 0], [0 0 0], [2 3; 0 0; 0 0], 1, 1, 0)
%!error id=nanomex:projection_tree_eval:argShape projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], ones (2, 1), 1, [0 0])
%!error id=nanomex:projection_tree_eval:argSize projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], ones (2, 1), [1; 1], 0)
%!error id=nanomex:projection_tree_eval:nargout [a, b] = projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], 1, 1, 0)
