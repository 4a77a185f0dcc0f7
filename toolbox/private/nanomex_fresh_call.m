function varargout = nanomex_fresh_call(module, args, nout)
%NANOMEX_FRESH_CALL  An in-place module's call on arrays of its own.
%   [T1, ..., R1, ...] = NANOMEX_FRESH_CALL(MODULE, ARGS, NOUT) makes the
%   call MODULE(ARGS{:}) with every array that MODULE writes made fresh for
%   it, and returns those arrays followed by MODULE's results, NOUT outputs
%   in all. ARGS are the arguments a companion received, as it received
%   them. What MODULE writes, and how it is made:
%     patch_gather, patch_gather_column, patch_gather_column_subsampled:
%       the patch matrix, zeros of the size the settings call for, put in
%       as argument 2 (ARGS lack it);
%     patch_project: a copy of argument 2; column_swap: a copy of
%     argument 1; perceptron_train: copies of arguments 3 and 4.
%
%   Every error is MODULE's own answer to the call, identifier and
%   message, and every check that does not need a written array's full
%   shape comes before anything is allocated here:
%   - An array MODULE writes that is not a real full double array with
%     fewer than 2^31 rows and columns is never copied (a copy would change
%     what MODULE sees: it makes a complex array whose imaginary part is
%     zero real). It goes to MODULE as it is, and MODULE refuses it at its
%     class check, before it writes anything.
%   - MODULE first checks the call with stand-ins without elements in place
%     of what it writes: 0 x 0 for a patch matrix, and for a copy an empty
%     array that keeps one extent of the caller's (the rows of
%     patch_project's coefficients, the columns otherwise). A stand-in may
%     fail a shape check that the real array passes, so argShape from this
%     check only means "look again": the real call decides. Where a
%     stand-in passes a check that the real array fails (perceptron_train's
%     W2 of no columns against W1's rows), every later check refuses it
%     with argShape or cannot fail, so no error of another reason comes
%     from a stand-in; tests/octave/test_fresh_companions.m holds the
%     modules to that.
%   - The arrays are made only after that check, and a patch matrix only
%     when the settings copy something (when they do not, the check passed
%     on 0 x 0 and MODULE is not called again). The patch gathers check the
%     patch matrix's shape last, so their check has passed everything else
%     when it stops there. A patch matrix with 2^31 or more rows or columns
%     is refused as MODULE refuses such an array (argSize); an array that
%     cannot be made gives nanomex:outOfMemory.
[written, keep] = written_arguments(module);
made = strcmp(keep{1}, 'patches');
if made && numel(args) >= 1
  args = [args(1), {zeros(0, 0)}, args(2:end)];
end
nlhs = max(nout - numel(written), 0);

% The check, on stand-ins.
trial = args;
for k = 1:numel(written)
  s = written(k);
  if s <= numel(args) && ~made && copyable(args{s})
    if strcmp(keep{k}, 'rows')
      trial{s} = zeros(size(args{s}, 1), 0);
    else
      trial{s} = zeros(0, column_count(args{s}));
    end
  end
end
try
  call(module, nlhs, trial);
  passed = true;
catch err
  if ~strcmp(err.identifier, ['nanomex:' module ':argShape'])
    rethrow(err);
  end
  passed = false;
end

% Every written array is a copyable one now, or the patch matrix.
if made
  [m, n] = patch_matrix_size(module, args);
  most = 2147483647;
  if passed   % these settings copy nothing: an empty patch matrix
    varargout{1} = zeros(m * (m <= most), n * (n <= most));
    return;
  end
  if m > most || n > most
    error(['nanomex:' module ':argSize'], ...
          '%s: argument 2 (patches) is %.0f x %.0f; arrays with 2^31 or more rows or columns are not supported', ...
          module, m, n);
  end
  args{2} = fresh(module, @() zeros(m, n));
else
  for s = written
    args{s} = fresh(module, @() own_copy(args{s}));
  end
end
out = call(module, nlhs, args);
varargout = [args(written), out];
varargout = varargout(1:max(nout, 1));
end

function [written, keep] = written_arguments(module)
% The arguments MODULE writes, and for each what its stand-in keeps.
switch module
  case {'patch_gather', 'patch_gather_column', 'patch_gather_column_subsampled'}
    written = 2; keep = {'patches'};
  case 'patch_project'
    written = 2; keep = {'rows'};
  case 'column_swap'
    written = 1; keep = {'columns'};
  case 'perceptron_train'
    written = [3 4]; keep = {'columns', 'columns'};
  otherwise
    error('nanomex:internal', 'nanomex_fresh_call: %s writes no argument', module);
end
end

function out = call(module, nlhs, args)
out = cell(1, nlhs);
if nlhs > 0
  [out{:}] = feval(module, args{:});
else
  feval(module, args{:});
end
end

function ok = copyable(A)
% What every in-place module's class check accepts: a real full double
% array whose rows and columns (the trailing dimensions together) fit 32 bits.
ok = isa(A, 'double') && isreal(A) && ~issparse(A) && ...
     size(A, 1) < 2^31 && column_count(A) < 2^31;
end

function n = column_count(A)
% Columns as a module sees them: the product of the trailing dimensions.
d = size(A);
n = prod(d(2:end));
end

function B = fresh(module, make)
% MAKE(), reported as the modules report an allocation failure.
try
  B = make();
catch
  error('nanomex:outOfMemory', '%s: out of memory', module);
end
end

function B = own_copy(A)
% A's values, bit for bit, in storage no other variable shares. FULL turns
% Octave's ranges and diagonal or permutation matrices into ordinary
% arrays, and an indexed assignment gives B storage of its own; unlike
% A + 0 this keeps the sign of zeros.
B = full(A);
if ~isempty(B)
  B(1) = B(1);
end
end

function [m, n] = patch_matrix_size(module, a)
% The patch matrix for the settings in a (which MODULE has accepted):
% L = planes*n^2 rows, n = floor(2*radius/step) + 1, or 0 rows when radius
% is negative or planes below 1; height*width columns for patch_gather,
% height for the single-column gathers, or 0 when one of them is below 1.
r = double(a{3}(1));
H = double(a{4}(1));
W = double(a{5}(1));
C = double(a{6}(1));
step = 1;
if strcmp(module, 'patch_gather_column_subsampled')
  step = double(a{8}(1));
end
m = 0;
if r >= 0 && C >= 1
  m = C * (floor(2 * r / step) + 1)^2;
end
n = max(H, 0);
if strcmp(module, 'patch_gather')
  n = n * max(W, 0);
end
end
