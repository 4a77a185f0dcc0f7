function B = nanomex_fresh_copy(A)
%NANOMEX_FRESH_COPY  A copy of A with storage of its own, bit for bit.
%   B = NANOMEX_FRESH_COPY(A) returns A's values in an array that shares
%   storage with no other variable, so a module may write into it in
%   place. FULL turns Octave's ranges and diagonal or permutation matrices
%   into ordinary arrays, and an indexed assignment makes MATLAB and Octave
%   give B storage of its own; unlike A + 0 this keeps the sign of zeros.
%   Class and complexity are kept, and a sparse A stays sparse, so the
%   module still refuses what it refuses.
if issparse(A)
  B = A;
  return;
end
B = full(A);
if ~isempty(B)
  B(1) = B(1);
end
end
