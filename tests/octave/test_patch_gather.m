% patch_gather seen from Octave. Arrays written in place are created fresh
% with zeros right before each call.

%!function P = ref_gather (img, P, r, H, W, C)
%!  % the patch of (y, x) is the column-major flattening of its window block
%!  for x = 1:W
%!    for y = 1:H
%!      blk = img(y:y+2*r, x:x+2*r, 1:C);
%!      P(1:numel (blk), (x-1)*H + y) = blk(:);
%!    end
%!  end
%!endfunction

%!test
%! % the 3 x 3 image holding 1..9, r = 1, one position
%! P = zeros (10, 2);
%! patch_gather (reshape (1:9, 3, 3), P, int32 (1), int32 (1), int32 (1), int32 (1));
%! assert (P(:, 1), [(1:9)'; 0]);
%! assert (P(:, 2), zeros (10, 1));

%!test
%! % the 4 x 3 x 2 image with H = 2: 18 values per column
%! img = reshape (1:24, 4, 3, 2);
%! P = zeros (18, 2);
%! patch_gather (img, P, int32 (1), int32 (2), int32 (1), int32 (2));
%! assert (P(:, 2)', [2 3 4 6 7 8 10 11 12 14 15 16 18 19 20 22 23 24]);
%! assert (P(:, 1)', [1 2 3 5 6 7 9 10 11 13 14 15 17 18 19 21 22 23]);

%!test
%! % against an independent gather, with extra rows and columns left alone
%! for s = [0 4 3 2; 1 5 3 1; 2 3 6 3; 3 7 2 2; 5 2 3 1]'
%!   r = s(1); H = s(2); W = s(3); C = s(4); L = C * (2*r+1)^2;
%!   img = randn (H + 2*r, W + 2*r, C);
%!   img(5) = NaN; img(end) = -Inf;
%!   P = -ones (L + 2, H*W + 3);
%!   patch_gather (img, P, int32 (r), int32 (H), int32 (W), int32 (C));
%!   assert (isequaln (P, ref_gather (img, -ones (L + 2, H*W + 3), r, H, W, C)));
%! end

%!test
%! % zero or negative sizes, or a negative radius: nothing written
%! for s = [1 0 3 1; 1 3 0 1; 1 3 3 0; 1 -1 3 1; -1 3 3 1]'
%!   P = 7 * ones (2, 2);
%!   patch_gather (1, P, int32 (s(1)), int32 (s(2)), int32 (s(3)), int32 (s(4)));
%!   assert (P, 7 * ones (2, 2));
%! end

%!test
%! % a refused call leaves the array as it was
%! P = 7 * ones (17, 6);
%! expect_error ("nanomex:patch_gather:argShape", ...
%!               @() patch_gather (zeros (5, 4, 2), P, int32 (1), int32 (3), int32 (2), int32 (2)));
%! assert (P, 7 * ones (17, 6));

%!test
%! % patches sharing storage with the image (one array, or one assigned to
%! % the other): refused before anything is written
%! P = zeros (9, 1) + (1:9)'; img = P;
%! for call = {@() patch_gather (P, P, int32 (0), int32 (1), int32 (1), int32 (1)), ...
%!             @() patch_gather (img, P, int32 (0), int32 (1), int32 (1), int32 (1))}
%!   expect_error ("nanomex:patch_gather:aliased", call{1}, ...
%!                 "argument 2 \\(patches\\) shares storage with argument 1 \\(image\\).*zeros");
%! end
%! assert (P, (1:9)');

%!error id=nanomex:patch_gather:argClass patch_gather (zeros (5, 4, 2), zeros (18, 6), 1, int32 (3), int32 (2), int32 (2))
%!error <argument 3 \(radius\) must be an int32 scalar, got double> patch_gather (zeros (5, 4, 2), zeros (18, 6), 1, int32 (3), int32 (2), int32 (2))
%!error id=nanomex:patch_gather:argClass patch_gather (single (zeros (5, 4, 2)), zeros (18, 6), int32 (1), int32 (3), int32 (2), int32 (2))
%!error id=nanomex:patch_gather:argSize patch_gather (zeros (5, 4), zeros (18, 6), int32 (1), int32 (3), int32 (2), int32 (2))
%!error id=nanomex:patch_gather:argShape patch_gather (zeros (5, 4, 2), zeros (18, 5), int32 (1), int32 (3), int32 (2), int32 (2))
%!error id=nanomex:patch_gather:nargin patch_gather (zeros (5, 4, 2), zeros (18, 5))
%!error id=nanomex:patch_gather:nargout x = patch_gather (zeros (5, 4, 2), zeros (18, 6), int32 (1), int32 (3), int32 (2), int32 (2))
