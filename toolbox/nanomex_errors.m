%NANOMEX_ERRORS  The errors of the nanomex modules, and out of memory.
%   Every error of a module has an identifier nanomex:<module>:<reason> and
%   a message that names the argument by position and name, what was
%   expected and what came, e.g.
%     logistic_objective: argument 4 (wt) needs at least 500 elements (one
%     weight per column of X), got 499
%   The names are those of the module's help, which writes them in capitals
%   (WT). Every argument is checked before anything is created or written,
%   so a refused call changes nothing the caller owns. Each module's help
%   lists every identifier it can raise.
%
%   Reasons
%     nargin, nargout     too few arguments, too many results requested
%     argClass            wrong class (double arrays must be real and full;
%                         settings int32)
%     argShape, argSize   extents that do not fit the other arguments; 2^31
%                         or more rows or columns
%     labelRange          a label that, truncated, is not a class 1..K (or
%                         is NaN)
%     indexRange, setting, cycle
%                         index vectors, settings and trees out of range
%     aliased             an array the module writes shares storage with
%                         another argument (see NANOMEX_IN_PLACE)
%   and, for every module,
%     nanomex:outOfMemory an allocation failed, or a result the process has
%                         no room for; everything made so far was freed
%     nanomex:internal    an unexpected failure inside a module (a fault:
%                         please report it)
%     nanomex:notBuilt    a help file ran because its compiled module is
%                         missing, or hidden by the toolbox folder coming
%                         first on the path; the message says which
%
%   Out of memory
%     The memory of each result is asked for before the result is made (in
%     Octave twice over: Octave copies every result when the call returns),
%     so a result the process has no room for raises nanomex:outOfMemory
%     before anything is computed, and nothing is returned. The host's own
%     error comes instead when memory runs out after that request, or when
%     there is no room for the full copy Octave makes of an argument held in
%     a compact form (a range such as 1:n, eye, diag, a permutation matrix)
%     when the module first reads it: in Octave, Octave:bad-alloc ("out of
%     memory or dimension too large for Octave's index type") or an error
%     without identifier ("<module>: failed to allocate N bytes of memory");
%     in MATLAB, MATLAB's own error (its documentation: a creation call
%     without enough free heap space ends the MEX file). make test checks
%     these cases in an Octave limited by ulimit -v.
%
%   See also NANOMEX, NANOMEX_IN_PLACE.

function nanomex_errors()
help('nanomex_errors');
end
