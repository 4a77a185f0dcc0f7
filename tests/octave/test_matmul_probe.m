% matmul_probe seen from Octave.

%!test
%! s = evalc ("matmul_probe ([1 2; 3 4], [5; 6])");
%! assert (s, sprintf ("2 x 1 array:\n  17.0000 \n  39.0000 \n*(C.dalloc): 2 \n"));

%!test
%! assert (evalc ("matmul_probe (zeros (0, 2), ones (2, 3))"), ...
%!         sprintf ("0 x 3 array:\n*(C.dalloc): 2 \n"));
%! assert (evalc ("matmul_probe (ones (2, 1), ones (1, 0))"), ...
%!         sprintf ("2 x 0 array:\n\n\n*(C.dalloc): 2 \n"));

%!error <needs at least 3 rows \(one per column of A\), got 2> matmul_probe (ones (2, 3), ones (2, 1))
%!error id=nanomex:matmul_probe:argClass matmul_probe ("ab", 1)
%!error id=nanomex:matmul_probe:nargin matmul_probe (1)
%!error id=nanomex:matmul_probe:nargout x = matmul_probe (1, 1)
