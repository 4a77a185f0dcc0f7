% patch_gather_column_subsampled seen from Octave; in-place arrays are made fresh.

%!test
%! % step 1 is the single-column gather
%! img = randn (8, 7, 2);
%! for c = 1:3
%!   A = zeros (51, 5);
%!   patch_gather_column (img, A, int32 (2), int32 (4), int32 (3), int32 (2), int32 (c));
%!   B = zeros (51, 5);
%!   patch_gather_column_subsampled (img, B, int32 (2), int32 (4), int32 (3), int32 (2), int32 (c), int32 (1));
%!   assert (B, A);
%! end

%!test
%! % every step-th row and column of the window, against plain indexing
%! for s = [2 3 4 2 2 2; 2 3 4 1 4 3; 3 5 2 3 1 2; 1 4 3 2 3 5]'
%!   r = s(1); H = s(2); W = s(3); C = s(4); c = s(5); st = s(6);
%!   img = randn (H + 2*r, W + 2*r, C);
%!   n = floor (2*r / st) + 1;
%!   P = -ones (C*n^2 + 1, H + 1);
%!   patch_gather_column_subsampled (img, P, int32 (r), int32 (H), int32 (W), int32 (C), int32 (c), int32 (st));
%!   for y = 1:H
%!     blk = img(y + (0:n-1)*st, c + (0:n-1)*st, :);
%!     assert (P(1:C*n^2, y), blk(:));
%!   end
%!   assert (P(end, :), -ones (1, H + 1));
%!   assert (P(:, end), -ones (C*n^2 + 1, 1));
%! end

%!test
%! % r = 2 on the 5 x 5 image holding 1..25: steps 2, 3 and 5
%! img = reshape (1:25, 5, 5);
%! P = zeros (9, 1);
%! patch_gather_column_subsampled (img, P, int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (2));
%! assert (P', [1 3 5 11 13 15 21 23 25]);
%! P = zeros (4, 1);
%! patch_gather_column_subsampled (img, P, int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (3));
%! assert (P', [1 4 16 19]);
%! P = zeros (1, 1);
%! patch_gather_column_subsampled (img, P, int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (5));
%! assert (P, 1);

%!error <argument 8 \(step\) must be at least 1, got 0> patch_gather_column_subsampled (zeros (6), zeros (9, 2), int32 (2), int32 (2), int32 (2), int32 (1), int32 (1), int32 (0))
%!error id=nanomex:patch_gather_column_subsampled:argClass patch_gather_column_subsampled (zeros (6), zeros (9, 2), int32 (2), int32 (2), int32 (2), int32 (1), int32 (1), 2)
%!error id=nanomex:patch_gather_column_subsampled:argShape patch_gather_column_subsampled (zeros (6), zeros (8, 2), int32 (2), int32 (2), int32 (2), int32 (1), int32 (1), int32 (2))

%!test
%! % patches sharing storage with the image: refused, nothing written
%! P = zeros (9, 3) + 1; img = P;
%! expect_error ("nanomex:patch_gather_column_subsampled:aliased", ...
%!               @() patch_gather_column_subsampled (img, P, int32 (0), int32 (3), int32 (1), int32 (1), int32 (1), int32 (1)), ...
%!               "argument 2 \\(patches\\) shares storage with argument 1 \\(image\\)");
%! assert (P, ones (9, 3));
