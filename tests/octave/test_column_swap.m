% column_swap seen from Octave; the matrix is made fresh before each call.

%!test
%! A = [1 2 3; 4 5 6];   % columns u, v, z
%! A = A + 0;
%! column_swap (A, int32 ([3 1 2]));
%! assert (A, [2 1 3; 5 4 6]);   % v, u, z
%! B = zeros (2, 2); B(:) = [1 2 3 4];
%! column_swap (B, int32 ([2 2]));
%! assert (B, [3 1; 4 2]);
%! C = zeros (2, 2); C(:) = [1 2 3 4];
%! column_swap (C, int32 ([2 1]));
%! assert (C, [1 3; 2 4]);

%!test
%! % a sequence of exchanges, like an LU pivot vector applied to columns
%! N = 40; P = int32 (randi (N, 1, N + 3));
%! A = zeros (5, N); A(:) = randn (5*N, 1); A(2, 7) = NaN; A(3, 9) = -Inf;
%! want = A;
%! for c = 1:N
%!   want(:, [c P(c)]) = want(:, [P(c) c]);
%! end
%! column_swap (A, P);
%! assert (isequaln (A, want));

%!test
%! A = zeros (3, 3); A(:) = 1:9;
%! expect_error ("nanomex:column_swap:indexRange", @() column_swap (A, int32 ([2 3 4])));
%! assert (A, reshape (1:9, 3, 3));

%!error id=nanomex:column_swap:argClass column_swap (zeros (2), [2 1])
%!error id=nanomex:column_swap:argSize column_swap (zeros (2), int32 (2))
%!error <element 1 is 0; it must lie in 1..2> column_swap (zeros (2), int32 ([0 1]))
%!error id=nanomex:column_swap:nargout x = column_swap (zeros (2), int32 ([1 2]))
