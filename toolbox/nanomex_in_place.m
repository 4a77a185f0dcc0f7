%NANOMEX_IN_PLACE  What shares storage with an array a module writes.
%   PATCH_GATHER, PATCH_GATHER_COLUMN, PATCH_GATHER_COLUMN_SUBSAMPLED,
%   PATCH_PROJECT, COLUMN_SWAP and the weights W2, W1 of PERCEPTRON_TRAIN
%   write into the storage of the caller's array without copying it,
%   because copying is what they exist to avoid, and cannot tell whose
%   storage that is. MATLAB and Octave share one array's storage between
%   variables until one of them is assigned to, and a module's write
%   bypasses that. Below, A is the argument written.
%
%   The safe pattern
%     Pass as A only an array made fresh right before the call:
%       A = zeros(size(V)) + V;  column_swap(A, P);
%       P = zeros(L, height*width);  patch_gather(img, P, ...);
%     or call the value-returning companion, which makes the target fresh,
%     calls the module and returns the result, changing no variable:
%     PATCH_GATHER_FRESH, PATCH_GATHER_COLUMN_FRESH,
%     PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH, PATCH_PROJECT_FRESH,
%     COLUMN_SWAP_FRESH, PERCEPTRON_TRAIN_FRESH. A companion checks the
%     call through its module before it allocates anything, so a refused
%     call gives exactly the module's error; its help lists which checks
%     come before its copy.
%
%   Octave 7.3 (as tested by tests/octave/test_in_place_arguments.m)
%     - the write reaches the storage of the variable A, and so every
%       variable that shares it (B = A, a struct field or a cell element
%       assigned A, B(:) = A), for: A itself or any of those; A(:) and
%       A(:, :); a range of columns A(:, 2:3) or one column A(:, k); a
%       range within one column A(2:3, k); a linear range A(4:9);
%       reshape(A, ...), double(A), full(A), [A], squeeze(A); the
%       transpose of a vector (A' or A.' of a row or a column);
%     - a variable that holds a literal (A = [1 2 3], A = 5) shares the
%       literal's storage with the program text: the next run of that line
%       starts from the written values;
%     - the write is lost (the module gets a copy) for: an index vector
%       A(:, [2 3]); some of the rows A(1:2, :); one element A(k); the
%       transpose of a matrix; arithmetic (A + 0, -A); a range (1:n), eye,
%       diag, a permutation matrix.
%
%   MATLAB
%     MathWorks documents that B = A shares storage until one of the two is
%     changed, and that a MEX file must not change its inputs; it does not
%     document which other expressions pass a variable's own storage to a
%     MEX file, so that is unknown (not run here: no MATLAB on these
%     machines). Use the safe pattern or the companion.
%
%   Both hosts
%     An A that shares storage with another argument of the same call is
%     refused: nanomex:<module>:aliased.
%
%   See also NANOMEX, NANOMEX_ERRORS, COLUMN_SWAP_FRESH.

function nanomex_in_place()
help('nanomex_in_place');
end
