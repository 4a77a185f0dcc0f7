% squash_interp seen from Octave.

%!shared T
%! T = tanh ((0:200)' * 0.1 - 10);

%!test
%! y = squash_interp ([9.25 9.5 10.5 -12 NaN 0 Inf -Inf]);
%! assert (y(1:4), [0.5*T(194)+0.5*T(193), T(196), T(201), T(1)]);
%! assert (isnan (y(5)));
%! assert (y(6:8), [T(101), T(201), T(1)]);

%!test
%! % close to tanh everywhere, exactly the table at whole-number positions
%! x = linspace (-11, 11, 10001);
%! assert (squash_interp (x), tanh (x), 2e-3);
%! assert (squash_interp ((-100:100) / 10), T');

%!test
%! % the result has the argument's dimensions, also with three or more
%! for sz = {[3 4], [2 3 4], [0 3], [3 0 2], [1 1 1 5]}
%!   x = reshape (linspace (-3, 3, prod (sz{1})), sz{1});
%!   y = squash_interp (x);
%!   assert (size (y), size (x));
%! end

%!test
%! % called as a statement, the result becomes ans
%! squash_interp (0.5);
%! assert (ans, T(106));

%!error <argument 1 \(x\) must be a real full double array, got char> squash_interp ('x')
%!error id=nanomex:squash_interp:argClass squash_interp (single (1))
%!error id=nanomex:squash_interp:argClass squash_interp (int32 (1))
%!error id=nanomex:squash_interp:argClass squash_interp (1 + 2i)
%!error id=nanomex:squash_interp:argClass squash_interp (sparse (1))
%!error id=nanomex:squash_interp:argClass squash_interp (true)
%!error id=nanomex:squash_interp:nargin squash_interp ()
%!error id=nanomex:squash_interp:nargout [a, b] = squash_interp (1)

%!test
%! % Octave is still alive and the module still works after the errors
%! expect_error ("nanomex:squash_interp:argClass", @() squash_interp ({}));
%! assert (squash_interp (0), 0);

%!test
%! % help comes from the help file beside the compiled module
%! s = evalc ("help squash_interp");
%! assert (! isempty (strfind (s, "Hyperbolic tangent by linear interpolation")));
