% patch_project seen from Octave; the coefficient arrays are made fresh.

%!test
%! % identity basis and zero mean: exactly the gather
%! img = randn (7, 5, 2);
%! P = zeros (18, 15);
%! patch_gather (img, P, int32 (1), int32 (5), int32 (3), int32 (2));
%! Q = zeros (18, 15);
%! patch_project (img, Q, int32 (1), int32 (5), int32 (3), int32 (2), eye (18), zeros (18, 1));
%! assert (Q, P);

%!test
%! % basis*(patches - mean), added into what is there; rows and columns
%! % beyond the written range stay
%! r = 2; H = 9; W = 6; C = 3; L = C * (2*r+1)^2; K = 13;
%! img = randn (H + 2*r, W + 2*r, C);
%! B = randn (K, L); mu = randn (L, 1);
%! P = zeros (L, H*W);
%! patch_gather (img, P, int32 (r), int32 (H), int32 (W), int32 (C));
%! Q = ones (K + 2, H*W + 1);
%! patch_project (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), B, mu);
%! assert (Q(1:K, 1:H*W), 1 + B * (P - mu), 1e-11);
%! assert (Q(K+1:end, :), ones (2, H*W + 1));
%! assert (Q(:, end), ones (K + 2, 1));

%!test
%! % fewer basis columns than L: only the first patch elements count
%! img = randn (6, 6, 1); P = zeros (9, 16);
%! patch_gather (img, P, int32 (1), int32 (4), int32 (4), int32 (1));
%! B = randn (3, 5); Q = zeros (3, 16);
%! patch_project (img, Q, int32 (1), int32 (4), int32 (4), int32 (1), B, zeros (9, 1));
%! assert (Q, B * P(1:5, :), 1e-12);

%!test
%! % a second call doubles the change (whole numbers: every sum exact)
%! img = round (4 * randn (6, 5, 2)); B = round (3 * randn (7, 18)); mu = round (randn (18, 1));
%! % (once = Q would share Q's storage, and the second call would change it too)
%! once = zeros (7, 12);
%! patch_project (img, once, int32 (1), int32 (4), int32 (3), int32 (2), B, mu);
%! Q = zeros (7, 12);
%! patch_project (img, Q, int32 (1), int32 (4), int32 (3), int32 (2), B, mu);
%! patch_project (img, Q, int32 (1), int32 (4), int32 (3), int32 (2), B, mu);
%! assert (Q, 2 * once);
%! assert (any (once(:) != 0));

%!test
%! Q = 3 * ones (2, 2);
%! patch_project (1, Q, int32 (1), int32 (0), int32 (4), int32 (1), zeros (2, 9), zeros (9, 1));
%! assert (Q, 3 * ones (2, 2));

%!error <argument 3 \(radius\) must be at least 0> patch_project (1, zeros (2, 2), int32 (-1), int32 (1), int32 (1), int32 (1), zeros (2, 1), 0)
%!error id=nanomex:patch_project:argShape patch_project (zeros (3), zeros (2, 1), int32 (1), int32 (1), int32 (1), int32 (1), zeros (2, 10), zeros (9, 1))
%!error id=nanomex:patch_project:argShape patch_project (zeros (3), zeros (2, 1), int32 (1), int32 (1), int32 (1), int32 (1), zeros (3, 9), zeros (9, 1))
%!error id=nanomex:patch_project:argSize patch_project (zeros (3), zeros (2, 1), int32 (1), int32 (1), int32 (1), int32 (1), zeros (2, 9), zeros (8, 1))
%!error id=nanomex:patch_project:argClass patch_project (zeros (3), zeros (2, 1), 1, int32 (1), int32 (1), int32 (1), zeros (2, 9), zeros (9, 1))

%!test
%! % the coefficients sharing storage with the image, the basis or the mean
%! % (by assignment): refused before anything is added; the arrays only
%! % read may share with each other
%! r = int32 (0); one = int32 (1);
%! Q = zeros (1, 1) + 2;
%! names = {"image", "", "", "", "", "", "basis", "mean"};
%! for o = [1 7 8]
%!   args = {3, Q, r, one, one, one, 1, 0.5};
%!   args{o} = Q;   % shares Q's storage
%!   expect_error ("nanomex:patch_project:aliased", @() patch_project (args{:}), ...
%!                 sprintf ("argument 2 \\(coefficients\\) shares storage with argument %d \\(%s\\)", ...
%!                          o, names{o}));
%!   assert (Q, 2);
%! end
%! B = zeros (1, 1) + 1;
%! patch_project (B, Q, r, one, one, one, B, B);
%! assert (Q, 2);   % 2 + 1*(1 - 1)
