%NANOMEX_SELFTEST  Check every compiled nanomex module on known cases.
%   NANOMEX_SELFTEST calls every module on known cases: its worked example,
%   one refused call with its error identifier, and, for the modules that
%   write in place, what the call writes and that a refused call writes
%   nothing. It prints one line per module and a summary line
%   "nanomex_selftest: N passed, M failed". Run it right after building the
%   modules (NANOMEX_BUILD in MATLAB, make in Octave), with the build folder
%   on the path ahead of the toolbox folder.
%
%   OK = NANOMEX_SELFTEST returns true when every module passed.
%
%   See also NANOMEX_BUILD, NANOMEX_DEMO.

function ok = nanomex_selftest()
checks = {
  'squash_interp',                  @check_squash_interp
  'matmul_probe',                   @check_matmul_probe
  'logistic_objective',             @check_logistic_objective
  'perceptron_objective',           @check_perceptron_objective
  'perceptron_train',               @check_perceptron_train
  'patch_gather',                   @check_patch_gather
  'patch_gather_column',            @check_patch_gather_column
  'patch_gather_column_subsampled', @check_patch_gather_column_subsampled
  'patch_project',                  @check_patch_project
  'projection_tree_eval',           @check_projection_tree_eval
  'column_swap',                    @check_column_swap
};
passed = 0;
failed = 0;
for i = 1:size(checks, 1)
  name = checks{i, 1};
  check = checks{i, 2};
  try
    problem = check();
  catch err
    problem = sprintf('unexpected error %s: %s', err.identifier, err.message);
  end
  if isempty(problem)
    passed = passed + 1;
    fprintf('  %-32s ok\n', name);
  else
    failed = failed + 1;
    fprintf('  %-32s FAILED: %s\n', name, problem);
  end
end
fprintf('nanomex_selftest: %d passed, %d failed\n', passed, failed);
if nargout > 0, ok = failed == 0; end
end

% ---- the cases: each returns '' when it holds, else what went wrong -------

function p = check_squash_interp()
x = linspace(-3, 3, 601);
y = squash_interp(x);
p = first_problem( ...
  isequal(size(y), size(x)), 'result has the wrong size', ...
  max(abs(y - tanh(x))) < 2e-3, 'error against tanh above 2e-3', ...
  isequal(squash_interp([-20 20]), [tanh(-10) tanh(10)]), 'not clamped at +-10', ...
  isnan(squash_interp(NaN)), 'NaN does not give NaN', ...
  isequal(size(squash_interp(zeros(2, 3, 4))), [2 3 4]), 'dimensions not kept', ...
  refused('nanomex:squash_interp:argClass', @() squash_interp(int32(1))));
end

function p = check_matmul_probe()
s = evalc('matmul_probe([1 2; 3 4], [5; 6])');
p = first_problem( ...
  ~isempty(strfind(s, '2 x 1 array:')), 'no header', ...
  ~isempty(strfind(s, '17.0000')) && ~isempty(strfind(s, '39.0000')), 'wrong product', ...
  ~isempty(strfind(s, '*(C.dalloc): 2')), 'no ownership flag line', ...
  refused('nanomex:matmul_probe:argShape', @() matmul_probe([1 2], 1)));
end

function p = check_logistic_objective()
[f, dW] = logistic_objective([1; 2], 2, zeros(2, 2), 3);
X = [0.3 -1.2 0.5; 0.8 0.1 -0.4]; y = [1 3 2]; W = [0.2 -0.1; 0.4 0.3; -0.5 0.1]; w = [1 2 0.5];
[~, G] = logistic_objective(X, y, W, w);
fd = central_difference(@(V) logistic_objective(X, y, V, w), W);
p = first_problem( ...
  abs(f - 3 * log(0.5)) < 1e-15, 'worked example: wrong objective', ...
  isequal(dW, [-1.5 -3; 1.5 3]), 'worked example: wrong gradient', ...
  max(abs(G(:) - fd(:))) < 1e-7, 'gradient disagrees with finite differences', ...
  refused('nanomex:logistic_objective:labelRange', @() logistic_objective([1; 2], 3, zeros(2, 2), 1)));
end

function p = check_perceptron_objective()
[f, dW2, dW1] = perceptron_objective([1 0; 0 1], [1 2], zeros(2, 3), zeros(3, 2), [1 1]);
X = [0.3 -1.2 0.5; 0.8 0.1 -0.4]; y = [1 3 2]; w = [1 2 0.5];
W2 = [0.2 -0.1; 0.4 0.3; -0.5 0.1]; W1 = [0.7 -0.2; 0.1 0.9];
[~, G2, G1] = perceptron_objective(X, y, W2, W1, w);
fd2 = central_difference(@(V) perceptron_objective(X, y, V, W1, w), W2);
fd1 = central_difference(@(V) perceptron_objective(X, y, W2, V, w), W1);
p = first_problem( ...
  abs(f - 2 * log(0.5)) < 1e-15, 'worked example: wrong objective', ...
  isequal(dW2, zeros(2, 3)) && isequal(dW1, zeros(3, 2)), 'worked example: nonzero gradient', ...
  max(abs(G2(:) - fd2(:))) < 1e-7, 'dW2 disagrees with finite differences', ...
  max(abs(G1(:) - fd1(:))) < 1e-7, 'dW1 disagrees with finite differences', ...
  refused('nanomex:perceptron_objective:labelRange', ...
          @() perceptron_objective([1 0; 0 1], [1 0], zeros(2, 3), zeros(3, 2), [1 1])));
end

function p = check_perceptron_train()
W2 = zeros(2, 1) + [0.5; -0.5]; W1 = zeros(1, 1) + 0.3;
f = perceptron_train(1, 2, W2, W1, 1, 0.1);
V2 = zeros(2, 1) + [0.5; -0.5]; V1 = zeros(1, 1) + 0.3;
refusal = refused('nanomex:perceptron_train:labelRange', @() perceptron_train(1, 3, V2, V1, 1, 0.1));
% one array as both weight matrices: refused before anything is written
W = zeros(2, 2) + 0.25;
shared = refused('nanomex:perceptron_train:aliased', @() perceptron_train([1; 2], 1, W, W, 1, 0.1));
p = first_problem( ...
  abs(f - (-0.849433068)) < 1e-9, 'worked example: wrong objective', ...
  max(abs(W2 - [0.483307671; -0.483307671])) < 1e-9, 'worked example: W2 not trained in place', ...
  abs(W1 - 0.0904524584) < 1e-10, 'worked example: W1 not trained in place', ...
  refusal, ...
  isequal(V2, [0.5; -0.5]) && isequal(V1, 0.3), 'a refused call changed the weights', ...
  shared, ...
  isequal(W, zeros(2, 2) + 0.25), 'a refused call changed the shared weights');
end

function p = check_patch_gather()
P = zeros(9, 2);
patch_gather(reshape(1:9, 3, 3), P, int32(1), int32(1), int32(1), int32(1));
Q = zeros(8, 1) + 5;
refusal = refused('nanomex:patch_gather:argShape', ...
                  @() patch_gather(reshape(1:9, 3, 3), Q, int32(1), int32(1), int32(1), int32(1)));
p = first_problem( ...
  isequal(P(:, 1)', 1:9), 'worked example: wrong patch', ...
  isequal(P(:, 2), zeros(9, 1)), 'wrote past the positions', ...
  refusal, ...
  isequal(Q, zeros(8, 1) + 5), 'a refused call changed the patches');
end

function p = check_patch_gather_column()
img = reshape(1:24, 4, 3, 2);
P = zeros(2, 4);
patch_gather_column(img, P, int32(0), int32(4), int32(3), int32(2), int32(3));
img = reshape(sin(1:70), 7, 5, 2);
A = zeros(18, 15);
patch_gather(img, A, int32(1), int32(5), int32(3), int32(2));
B = zeros(18, 5);
patch_gather_column(img, B, int32(1), int32(5), int32(3), int32(2), int32(2));
p = first_problem( ...
  isequal(P, [9 10 11 12; 21 22 23 24]), 'worked example: wrong patches', ...
  isequal(B, A(:, 6:10)), 'not the matching slice of patch_gather', ...
  refused('nanomex:patch_gather_column:setting', ...
          @() patch_gather_column(img, B, int32(1), int32(5), int32(3), int32(2), int32(4))));
end

function p = check_patch_gather_column_subsampled()
P = zeros(9, 1);
patch_gather_column_subsampled(reshape(1:25, 5, 5), P, int32(2), int32(1), int32(1), ...
                               int32(1), int32(1), int32(2));
p = first_problem( ...
  isequal(P', [1 3 5 11 13 15 21 23 25]), 'worked example: wrong patch', ...
  refused('nanomex:patch_gather_column_subsampled:setting', ...
          @() patch_gather_column_subsampled(reshape(1:25, 5, 5), P, int32(2), int32(1), ...
                                             int32(1), int32(1), int32(1), int32(0))));
end

function p = check_patch_project()
img = reshape(sin(1:70), 7, 5, 2);
A = zeros(18, 15);
patch_gather(img, A, int32(1), int32(5), int32(3), int32(2));
Q = zeros(18, 15);
patch_project(img, Q, int32(1), int32(5), int32(3), int32(2), eye(18), zeros(18, 1));
once = isequal(Q, A);
patch_project(img, Q, int32(1), int32(5), int32(3), int32(2), eye(18), zeros(18, 1));
R = zeros(18, 15) + 1;
refusal = refused('nanomex:patch_project:argSize', ...
                  @() patch_project(img, R, int32(1), int32(5), int32(3), int32(2), eye(18), zeros(17, 1)));
p = first_problem( ...
  once, 'identity basis does not give the patches', ...
  isequal(Q, 2 * A), 'a second call does not add again', ...
  refusal, ...
  isequal(R, zeros(18, 15) + 1), 'a refused call changed the coefficients');
end

function p = check_projection_tree_eval()
leaves = projection_tree_eval([1 0 0], [0 0 0], [2 3; 0 0; 0 0], [0.5 0 -1], 1, 0);
p = first_problem( ...
  isequal(leaves, [3 2 2]), 'worked example: wrong leaves', ...
  refused('nanomex:projection_tree_eval:cycle', ...
          @() projection_tree_eval([1 1], [0 0], [2 2; 1 1], [0.5 0 -1], 1, 0)));
end

function p = check_column_swap()
A = zeros(2, 3) + [1 3 5; 2 4 6];
column_swap(A, int32([3 1 2]));
B = zeros(2, 3) + [1 3 5; 2 4 6];
refusal = refused('nanomex:column_swap:indexRange', @() column_swap(B, int32([2 1 4])));
p = first_problem( ...
  isequal(A, [3 1 5; 4 2 6]), 'worked example: wrong exchanges', ...
  refusal, ...
  isequal(B, [1 3 5; 2 4 6]), 'a refused call changed the matrix');
end

% ---- helpers ----------------------------------------------------------------

% '' when fn raises the error id, else what happened instead.
function p = refused(id, fn)
try
  fn();
  p = sprintf('expected error %s, but the call succeeded', id);
  return;
catch err
  if strcmp(err.identifier, id)
    p = '';
  else
    p = sprintf('expected error %s, got %s (%s)', id, err.identifier, err.message);
  end
end
end

% The first message whose condition is false; '' when all hold. Arguments
% come as condition, message pairs, or as a message alone ('' is fine).
function p = first_problem(varargin)
p = '';
i = 1;
while i <= numel(varargin) && isempty(p)
  if ischar(varargin{i})
    p = varargin{i};
    i = i + 1;
  else
    if ~varargin{i}, p = varargin{i + 1}; end
    i = i + 2;
  end
end
end

% Central differences of the scalar function fn at W, element by element.
function g = central_difference(fn, W)
g = zeros(size(W));
h = 1e-6;
for e = 1:numel(W)
  Wp = W; Wp(e) = Wp(e) + h;
  Wm = W; Wm(e) = Wm(e) - h;
  g(e) = (fn(Wp) - fn(Wm)) / (2 * h);
end
end
