% patch_gather_column seen from Octave; in-place arrays are made fresh.

%!test
%! % every column equals the matching columns of the full gather
%! for s = [0 4 3 2; 1 5 4 1; 2 3 5 3]'
%!   r = s(1); H = s(2); W = s(3); C = s(4); L = C * (2*r+1)^2;
%!   img = randn (H + 2*r, W + 2*r, C);
%!   img(3) = Inf; img(end-1) = NaN;
%!   F = zeros (L, H*W);
%!   patch_gather (img, F, int32 (r), int32 (H), int32 (W), int32 (C));
%!   for c = 1:W
%!     P = -ones (L + 1, H + 2);
%!     patch_gather_column (img, P, int32 (r), int32 (H), int32 (W), int32 (C), int32 (c));
%!     assert (isequaln (P(1:L, 1:H), F(:, (c-1)*H+1 : c*H)));
%!     assert (P(L+1, :), -ones (1, H + 2));
%!     assert (P(:, H+1:end), -ones (L + 1, 2));
%!   end
%! end

%!test
%! % r = 0: the pixels of the chosen column, plane by plane
%! img = reshape (1:24, 4, 3, 2);
%! P = zeros (2, 4);
%! patch_gather_column (img, P, int32 (0), int32 (4), int32 (3), int32 (2), int32 (3));
%! assert (P, [9 10 11 12; 21 22 23 24]);

%!test
%! % nothing copied: no column is needed
%! P = 5 * ones (1, 1);
%! patch_gather_column (1, P, int32 (1), int32 (0), int32 (2), int32 (1), int32 (0));
%! patch_gather_column (1, P, int32 (-1), int32 (3), int32 (2), int32 (1), int32 (9));
%! assert (P, 5);

%!test
%! P = 7 * ones (18, 3);
%! expect_error ("nanomex:patch_gather_column:setting", ...
%!               @() patch_gather_column (zeros (5, 4, 2), P, int32 (1), int32 (3), int32 (2), int32 (2), int32 (3)), ...
%!               "argument 7 \\(column\\) must lie in 1..2");
%! assert (P, 7 * ones (18, 3));

%!test
%! % patches sharing storage with the image: refused, nothing written
%! P = zeros (9, 3) + 1; img = P;
%! expect_error ("nanomex:patch_gather_column:aliased", ...
%!               @() patch_gather_column (img, P, int32 (0), int32 (3), int32 (1), int32 (1), int32 (1)), ...
%!               "argument 2 \\(patches\\) shares storage with argument 1 \\(image\\)");
%! assert (P, ones (9, 3));

%!error id=nanomex:patch_gather_column:setting patch_gather_column (zeros (5, 4, 2), zeros (18, 3), int32 (1), int32 (3), int32 (2), int32 (2), int32 (0))
%!error id=nanomex:patch_gather_column:argClass patch_gather_column (zeros (5, 4, 2), zeros (18, 3), int32 (1), int32 (3), int32 (2), int32 (2), 1)
%!error id=nanomex:patch_gather_column:argShape patch_gather_column (zeros (5, 4, 2), zeros (18, 2), int32 (1), int32 (3), int32 (2), int32 (2), int32 (1))
%!error id=nanomex:patch_gather_column:argSize patch_gather_column (zeros (5, 4), zeros (18, 3), int32 (1), int32 (3), int32 (2), int32 (2), int32 (1))
