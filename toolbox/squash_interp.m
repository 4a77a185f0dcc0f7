%SQUASH_INTERP  Hyperbolic tangent by linear interpolation in a table.
%   Y = SQUASH_INTERP(X) computes tanh of every element of X by linear
%   interpolation in a table of 201 exact tanh values at steps of 0.1 over
%   [-10, 10]. Values at or beyond +-10 give tanh(+-10); NaN gives NaN. The
%   error against tanh is below 2e-3 everywhere, and the result is exact at
%   every multiple of 0.1. The table is built afresh on every call.
%
%   Arguments
%     X   real full double array of any size and number of dimensions.
%
%   Results
%     Y   real double array of the size of X: Y(e) is the table value for X(e).
%
%   In place
%     Nothing: X is only read.
%
%   Errors
%     nanomex:squash_interp:nargin    no argument given
%     nanomex:squash_interp:nargout   more than one result requested
%     nanomex:squash_interp:argClass  X is not a real full double array
%     nanomex:squash_interp:argSize   X has 2^31 or more rows or columns
%     nanomex:outOfMemory             the result could not be allocated
%     nanomex:internal                an unexpected failure in the module
%     nanomex:notBuilt                the compiled module is not on the path
%
%   Example
%     x = linspace(-3, 3, 7);
%     y = squash_interp(x);           % close to tanh(x)
%     max(abs(y - tanh(x)))           % below 2e-3
%
%   See also NANOMEX_ERRORS, TANH, PERCEPTRON_TRAIN.

function varargout = squash_interp(varargin)
nanomex_not_built('squash_interp');
end

%!test
%! x = linspace (-3, 3, 7);
%! y = squash_interp (x);
%! assert (size (y), size (x));
%! assert (max (abs (y - tanh (x))) < 2e-3);
%! assert (squash_interp ([-20 -10 0 10 20 NaN]), [tanh(-10) tanh(-10) 0 tanh(10) tanh(10) NaN]);

%!demo
%! % the table tanh beside tanh, and its error (below 2e-3)
%! x = linspace (-4, 4, 401);
%! y = squash_interp (x);
%! printf ("largest error against tanh: %.2g\n", max (abs (y - tanh (x))));
%! plot (x, y, x, tanh (x), "--"); legend ("squash\\_interp", "tanh"); title ("table tanh");
