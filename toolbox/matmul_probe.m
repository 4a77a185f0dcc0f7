%MATMUL_PROBE  Print a product formed with the toolbox's matrix class.
%   MATMUL_PROBE(A, B) multiplies A by B into a temporary matrix of the
%   toolbox's own matrix class, marks that temporary for handover of its
%   buffer, prints it row by row with "% 9.4f " per element after a header
%   "M x N array:", and then prints the temporary's ownership flag as
%   "*(C.dalloc): 2". Only the first size(A, 2) rows of B are used. It
%   exists to exercise the matrix class from a host.
%
%   Arguments
%     A   real full double matrix, M x K.
%     B   real full double matrix with at least K rows.
%
%   Results
%     None; the product is printed to the console.
%
%   In place
%     Nothing: A and B are only read.
%
%   Errors
%     nanomex:matmul_probe:nargin    fewer than two arguments
%     nanomex:matmul_probe:nargout   a result was requested
%     nanomex:matmul_probe:argClass  A or B is not a real full double array
%     nanomex:matmul_probe:argShape  B has fewer rows than A has columns
%     nanomex:matmul_probe:argSize   2^31 or more rows or columns
%     nanomex:outOfMemory            the product could not be allocated
%     nanomex:internal               an unexpected failure in the module
%     nanomex:notBuilt               the compiled module is not on the path
%
%   Example
%     matmul_probe([1 2; 3 4], [5; 6])
%     % 2 x 1 array:
%     %   17.0000
%     %   39.0000
%     % *(C.dalloc): 2
%
%   See also NANOMEX_ERRORS, MTIMES.

function matmul_probe(varargin)
nanomex_not_built('matmul_probe');
end

%!test
%! s = evalc ("matmul_probe ([1 2; 3 4], [5; 6])");
%! assert (s, sprintf ("2 x 1 array:\n  17.0000 \n  39.0000 \n*(C.dalloc): 2 \n"));

%!demo
%! % a product formed with the toolbox's matrix class, printed with its ownership flag
%! matmul_probe ([1 2; 3 4], [5; 6])
