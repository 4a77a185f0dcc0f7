%PATCH_GATHER_FRESH  Patches of PATCH_GATHER, returned as a new matrix.
%   P = PATCH_GATHER_FRESH(IMAGE, RADIUS, HEIGHT, WIDTH, PLANES) returns the
%   L x (HEIGHT*WIDTH) matrix, L = PLANES*(2*RADIUS+1)^2, whose column
%   (x-1)*HEIGHT + y is the patch of interior pixel (y, x), as PATCH_GATHER
%   writes it. It creates P with zeros and calls PATCH_GATHER on it, so no
%   variable of the caller is written.
%
%   Arguments: as for PATCH_GATHER without its PATCHES argument; arguments
%   after PLANES are ignored.
%
%   Errors
%     Exactly those of PATCH_GATHER for these arguments with a fresh patch
%     matrix as its argument 2: the same identifier and message (which
%     numbers the arguments as PATCH_GATHER does), raised by PATCH_GATHER
%     itself, and before P is made: PATCH_GATHER first checks the call with
%     a 0 x 0 patch matrix, and P is made only once that check has passed
%     everything but the patch matrix's size. So, with nothing allocated,
%     fewer than 5 arguments give nanomex:patch_gather:nargin (its message
%     counts the patch matrix too); an IMAGE that is not a real full double
%     array, or a setting that is not int32 (a struct, cell, function
%     handle, double, logical, char, or a complex array even with a zero
%     imaginary part), gives nanomex:patch_gather:argClass; an empty
%     setting, or an IMAGE with fewer than Hp*Wp*C elements however large
%     the settings, gives nanomex:patch_gather:argSize; and so on.
%     A P of 2^31 or more rows or columns is refused as PATCH_GATHER refuses
%     such an array (nanomex:patch_gather:argSize); a P that cannot be made
%     gives nanomex:outOfMemory.
%     Settings that copy nothing are no error: P is then empty, L x
%     HEIGHT*WIDTH with L = 0 for a negative RADIUS or PLANES below 1, and
%     an extent that is negative or past 2^31-1 taken as 0:
%     patch_gather_fresh(img, intmax, 0, 0, intmax) is 0 x 0.
%
%   Example
%     P = patch_gather_fresh(reshape(1:9, 3, 3), int32(1), int32(1), ...
%                            int32(1), int32(1));
%     P'                                % 1 2 3 4 5 6 7 8 9
%
%   See also PATCH_GATHER, PATCH_GATHER_COLUMN_FRESH.

function P = patch_gather_fresh(varargin)
P = nanomex_fresh_call('patch_gather', varargin, 1);
end

%!test
%! img = randn (7, 5, 2);
%! P = patch_gather_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2));
%! Q = zeros (18, 15);
%! patch_gather (img, Q, int32 (1), int32 (5), int32 (3), int32 (2));
%! assert (P, Q);
%! for k = 1:2           % the same every time: nothing of the caller is written
%!   assert (patch_gather_fresh (7, int32 (0), int32 (1), int32 (1), int32 (1)), 7);
%! end
%! assert (size (patch_gather_fresh (img, int32 (1), int32 (0), int32 (3), int32 (2))), [18 0]);
%!error <radius> patch_gather_fresh (ones (3), 1, int32 (1), int32 (1), int32 (1))
