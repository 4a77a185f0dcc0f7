% The _fresh companions against their modules. For every call in the tables
% below, a companion gives what its module gives for the same arguments with
% the arrays it writes made fresh: the same refusal (identifier and message)
% or the same arrays and results. And it never writes an array of its
% caller. The valid calls are those of the registry (tests/calls.h).

%!function c = companion (module, list)
%!  % The module's companion, the arguments the module writes (from the
%!  % registry), whether the companion makes the written array itself (the
%!  % patch gathers' companions take no patch matrix), and how many outputs
%!  % it has: the written arrays, then the module's results.
%!  e = list(find (strcmp ({list.module}, module), 1));
%!  c = struct ("module", module, "name", [module "_fresh"], "written", e.writes, ...
%!              "made", any (strcmp (module, {"patch_gather", "patch_gather_column", ...
%!                                            "patch_gather_column_subsampled"})), ...
%!              "nout", numel (e.writes) + 3 * strcmp (module, "perceptron_train"));
%!endfunction

%!function [c, cargs, target] = registered (e, list)
%!  % A registered call of an in-place module as a call of its companion, and
%!  % the patch matrix the module was given (for a companion that makes it).
%!  c = companion (e.module, list);
%!  cargs = e.args;
%!  target = [];
%!  if (c.made)
%!    target = cargs{2};
%!    cargs(2) = [];
%!  end
%!endfunction

%!function list = in_place_calls ()
%!  % the registered calls of the modules that write an argument
%!  [~, registry] = nanomex_smoke_calls ();
%!  list = registry(! cellfun (@isempty, {registry.writes}));
%!endfunction

%!function out = call (fn, args, n)
%!  out = cell (1, n);
%!  if (n > 0)
%!    [out{:}] = feval (fn, args{:});
%!  else
%!    feval (fn, args{:});
%!  end
%!endfunction

%!function [err, out] = module_answer (c, cargs, target, nout)
%!  % The module's own answer to the companion's call, with what it writes
%!  % made fresh (TARGET for a patch matrix, a copy of an argument that is a
%!  % real double, any other argument as it is): its error, or the arrays it
%!  % wrote followed by its results.
%!  margs = cargs;
%!  if (c.made && numel (cargs) >= 1)
%!    margs = [cargs(1), {target}, cargs(2:end)];
%!  end
%!  for s = c.written(c.written <= numel (margs))
%!    if (isa (margs{s}, "double") && isreal (margs{s}) && ! issparse (margs{s}))
%!      margs{s} = zeros (size (margs{s})) + margs{s};
%!    end
%!  end
%!  nlhs = 0;
%!  if (! c.made)
%!    nlhs = max (nout - numel (c.written), 0);
%!  end
%!  err = [];
%!  out = {};
%!  try
%!    res = call (c.module, margs, nlhs);
%!    out = [margs(c.written(c.written <= numel (margs))), res];
%!  catch err
%!  end
%!endfunction

%!function v = pristine (v)
%!  % v in storage of its own, to tell whether the caller's array was written
%!  if (isnumeric (v) && ! issparse (v) && ! isempty (v))
%!    v(1) = v(1);
%!  end
%!endfunction

%!function problem = check (c, cargs, target, nout, expect)
%!  % The companion's call against the module's answer, and the caller's
%!  % arguments unchanged either way: "" when all is well, else what is
%!  % wrong. expect is the reason the module must refuse the call for, ""
%!  % when it must accept it, "refused" for any refusal.
%!  kept = cellfun (@pristine, cargs, "UniformOutput", false);
%!  [want, out] = module_answer (c, cargs, target, nout);
%!  problem = "";
%!  try
%!    if (isempty (want))
%!      assert (isempty (expect), "the module accepts the call");
%!      got = call (c.name, cargs, nout);
%!      if (c.made)
%!        P = got{1};
%!        if (isempty (P))   % nothing copied: the module wrote nothing either
%!          assert (isequaln (out{1}, target), "the module wrote into its patch matrix");
%!        else               % the module's patch matrix, rows and columns beyond left alone
%!          E = target;
%!          E(1:rows (P), 1:columns (P)) = P;
%!          assert (isequaln (out{1}, E), "the patch matrix differs from the module's");
%!        end
%!      else
%!        for k = 1:numel (out)
%!          assert (isequaln (got{k}, out{k}), sprintf ("output %d differs from the module's", k));
%!        end
%!      end
%!    else
%!      assert (! isempty (expect), "the module refuses the call: %s", want.message);
%!      if (! strcmp (expect, "refused"))
%!        assert (want.identifier, ["nanomex:" c.module ":" expect]);
%!      end
%!      err = expect_error (want.identifier, @() call (c.name, cargs, nout));
%!      assert (err.message, want.message);
%!    end
%!    for k = 1:numel (cargs)
%!      assert (isequaln (cargs{k}, kept{k}), sprintf ("argument %d of the caller was written", k));
%!    end
%!  catch e
%!    problem = sprintf ("%s: %s", describe (c.name, cargs), e.message);
%!  end
%!endfunction

%!function report (problems)
%!  problems = problems(! cellfun (@isempty, problems));
%!  assert (isempty (problems), sprintf ("%d calls:\n%s", numel (problems), strjoin (problems, "\n")));
%!endfunction

%!function what = describe (name, cargs)
%!  % the call, each argument as its class and size, and its values if few
%!  s = cell (1, numel (cargs));
%!  for k = 1:numel (cargs)
%!    v = cargs{k};
%!    s{k} = sprintf ("%s%s %s", merge (iscomplex (v), "complex ", ""), class (v), ...
%!                    strjoin (arrayfun (@num2str, size (v), "UniformOutput", false), "x"));
%!    if (isnumeric (v) && ! isempty (v) && numel (v) <= 4)
%!      s{k} = [s{k} " " mat2str(double (real (v)))];
%!    end
%!  end
%!  what = sprintf ("%s (%s)", name, strjoin (s, ", "));
%!endfunction

%!function v = other_class (v)
%!  % an int32 setting as a double, a double array as int32
%!  if (isinteger (v))
%!    v = double (v);
%!  else
%!    v = int32 (v);
%!  end
%!endfunction

%!test
%! % every registered call: the companion returns what the module writes
%! % (and its results), and leaves the caller's arrays alone
%! list = in_place_calls ();
%! assert (numel (unique ({list.module})), 6);
%! problems = {};
%! for e = list
%!   [c, cargs, target] = registered (e, list);
%!   problems{end+1} = check (c, cargs, target, c.nout, "");
%! end
%! report (problems);

%!test
%! % every argument of every registered call given every wrong class: a
%! % struct, a cell, a function handle, a complex array with a zero
%! % imaginary part, logical, char, single, sparse, an empty int32 array,
%! % and a double setting or an int32 array
%! wrong = {@(v) struct("a", 1), @(v) {v}, @(v) @sin, ...
%!          @(v) complex(double (v), zeros (size (v))), @(v) true(size (v)), @(v) "x", ...
%!          @(v) single(v), @(v) sparse(1), @(v) int32([]), @other_class};
%! list = in_place_calls ();
%! problems = {};
%! for e = list
%!   [c, cargs, target] = registered (e, list);
%!   for k = 1:numel (cargs)
%!     for w = wrong
%!       args = cargs;
%!       args{k} = w{1} (cargs{k});
%!       problems{end+1} = check (c, args, target, c.nout, "refused");
%!     end
%!   end
%! end
%! report (problems);

%!test
%! % too few arguments (a patch gather's count includes its patch matrix),
%! % and too many results
%! list = in_place_calls ();
%! problems = {};
%! for e = list
%!   [c, cargs, target] = registered (e, list);
%!   for n = 0:numel (cargs) - 1
%!     problems{end+1} = check (c, cargs(1:n), target, 1, "nargin");
%!   end
%!   if (strcmp (c.module, "perceptron_train"))
%!     problems{end+1} = check (c, cargs, target, 6, "nargout");
%!   end
%! end
%! report (problems);

%!test
%! % sizes past the modules' limits, refused before anything is allocated
%! % (or copying nothing, without error), and calls with several faults, of
%! % which the module names the first: each as the module answers it
%! i = int32 (2147483647);
%! big = {[0 0 0], i, i, i, i, int32(1), i};   % image, then every setting at its largest
%! calls = {
%!   "patch_gather", {ones(3), i, int32(0), int32(0), i}, "";
%!   "patch_gather", {ones(3), i, i, i, i}, "argSize";
%!   "patch_gather", {ones(3), int32(1000), int32(1000), int32(1000), int32(1)}, "argSize";
%!   "patch_gather", {ones(3), int32(0), int32(65536), int32(65536), int32(1)}, "argSize";
%!   "patch_gather", {ones(3), i, int32(1), int32(1), int32(0)}, "";
%!   "patch_gather", {ones(3), int32(-1), i, i, i}, "";
%!   "patch_gather_column", big(1:6), "argSize";
%!   "patch_gather_column", {ones(3), i, int32(0), int32(0), i, int32(1)}, "";
%!   "patch_gather_column", {zeros(0, 0), i, i, i, int32(0), int32(1)}, "";
%!   "patch_gather_column", {ones(3), int32(1), int32(1), int32(1), i, int32(2)}, "setting";
%!   "patch_gather_column_subsampled", big, "argSize";
%!   "patch_gather_column_subsampled", {ones(3), i, i, i, i, int32(1), int32(0)}, "setting";
%!   "patch_gather_column_subsampled", {ones(3), i, int32(0), i, i, int32(1), int32(1)}, "";
%!   "patch_project", {ones(3), zeros(1), i, int32(1), int32(1), int32(1), 1, 0}, "setting";
%!   "patch_project", {ones(3), zeros(1), int32(1000), int32(1), int32(1), int32(1), 1, 0}, "argSize";
%!   "patch_project", {ones(3), zeros(0, 2^31), int32(1), int32(1), int32(1), int32(1), 1, 0}, "argSize";
%!   "patch_project", {ones(3), zeros(2^31, 0), int32(1), int32(1), int32(1), "x", 1, 0}, "argSize";
%!   "column_swap", {zeros(2^31, 0), "x"}, "argSize";
%!   "column_swap", {zeros(0, 2^31), int32(1)}, "argSize";
%!   "column_swap", {zeros(2, 3), int32([1 5])}, "argSize";
%!   "column_swap", {zeros(2, 3), int32([1 5 0])}, "indexRange";
%!   "perceptron_train", {zeros(0, 0), [], zeros(0, 2^31), zeros(2^31, 0), [], 0.1}, "argSize";
%!   "perceptron_train", {zeros(0, 0), [], zeros(2^31, 0), zeros(0, 0), [], {}}, "argSize";
%!   % W2's columns are not W1's rows, and the label is out of range
%!   "perceptron_train", {[1; 2], 5, zeros(2, 3), zeros(4, 2), 1, 0.1}, "argShape";
%!   % no columns in W2 for W1's 3 rows, too few labels and weights
%!   "perceptron_train", {[1; 2], [], zeros(2, 0), zeros(3, 2), [], 0.1}, "argShape";
%!   % no inputs, W1 with columns all the same, too few labels
%!   "perceptron_train", {zeros(0, 2), 1, zeros(2, 0), zeros(0, 3), [1 1], 0.1}, "argShape";
%!   "perceptron_train", {[1; 2], 3, zeros(2, 3), zeros(3, 2), 1, 0.1}, "labelRange";
%!   "perceptron_train", {[1; 2], 1, zeros(2, 3), zeros(3, 2), [], 0.1}, "argSize";
%!   % the basis has more rows than the coefficients, and the mean too few elements
%!   "patch_project", {ones(3), zeros(1, 1), int32(1), int32(1), int32(1), int32(1), ones(2, 9), 0}, "argShape";
%!   % the coefficients have too few columns
%!   "patch_project", {ones(4, 3), zeros(2, 1), int32(1), int32(2), int32(1), int32(1), ones(2, 9), zeros(9, 1)}, "argShape";
%! };
%! list = in_place_calls ();
%! problems = {};
%! for r = calls'
%!   % what the module is given as its patch matrix: nothing is copied, or
%!   % the call is refused before the patch matrix is looked at
%!   target = zeros (0, 0);
%!   c = companion (r{1}, list);
%!   problems{end+1} = check (c, r{2}, target, c.nout, r{3});
%! end
%! report (problems);

%!test
%! % the patch matrix of settings that copy nothing: empty, L x positions
%! % with an extent that is negative or past 2^31 - 1 counted as 0
%! i = int32 (2147483647);
%! img = randn (7, 5, 2);
%! for r = {
%!     @patch_gather_fresh, {img, int32(1), int32(0), int32(3), int32(2)}, [18 0];
%!     @patch_gather_fresh, {img, int32(1), int32(5), int32(3), int32(0)}, [0 15];
%!     @patch_gather_fresh, {img, int32(-1), int32(5), int32(3), int32(2)}, [0 15];
%!     @patch_gather_fresh, {img, int32(1), int32(-5), int32(3), int32(2)}, [18 0];
%!     @patch_gather_fresh, {img, i, int32(0), int32(0), i}, [0 0];
%!     @patch_gather_fresh, {zeros(0, 0), i, i, i, int32(0)}, [0 0];
%!     @patch_gather_column_fresh, {img, int32(2), int32(0), int32(3), int32(2), int32(9)}, [50 0];
%!     @patch_gather_column_fresh, {zeros(0, 0), i, i, i, int32(0), int32(1)}, [0 2147483647];
%!     @patch_gather_column_fresh, {img, i, int32(0), int32(0), i, int32(1)}, [0 0];
%!     @patch_gather_column_subsampled_fresh, {img, int32(2), int32(0), int32(3), int32(2), int32(1), int32(3)}, [8 0];
%!     @patch_gather_column_subsampled_fresh, {img, int32(2), int32(4), int32(3), int32(0), int32(1), int32(3)}, [0 4];
%!   }'
%!   P = r{1} (r{2}{:});
%!   assert (class (P), "double");
%!   assert (size (P), r{3});
%! end

%!test
%! % a patch matrix that the settings call for but no array may have, or that
%! % cannot be made: refused without trying to make it. The module is
%! % replaced by one that finds nothing wrong but the patch matrix's size
%! % (the images that would pass its checks take 16 GiB and more).
%! dir = tempname ();
%! mkdir (dir);
%! saved = path ();
%! unwind_protect
%!   fid = fopen (fullfile (dir, "patch_gather.m"), "w");
%!   fprintf (fid, "function patch_gather (varargin)\n");
%!   fprintf (fid, "  error (\"nanomex:patch_gather:argShape\", \"patch_gather: argument 2 (patches) is too small\");\n");
%!   fprintf (fid, "end\n");
%!   fclose (fid);
%!   addpath (dir);
%!   assert (strcmp (fileparts (which ("patch_gather")), dir));
%!   err = expect_error ("nanomex:patch_gather:argSize", ...
%!     @() patch_gather_fresh (1, int32 (1000), int32 (65536), int32 (65536), int32 (1)));
%!   assert (err.message, ["patch_gather: argument 2 (patches) is 4004001 x 4294967296; " ...
%!                         "arrays with 2^31 or more rows or columns are not supported"]);
%!   expect_error ("nanomex:patch_gather:argSize", ...
%!     @() patch_gather_fresh (1, int32 (23170), int32 (1), int32 (1), int32 (1)), ...
%!     "is 2147488281 x 1;");
%!   % 2147302921 x 2147483647 doubles: more bytes than any address space has
%!   expect_error ("nanomex:outOfMemory", ...
%!     @() patch_gather_fresh (1, int32 (23169), int32 (2147483647), int32 (1), int32 (1)), ...
%!     "^patch_gather: out of memory$");
%! unwind_protect_cleanup
%!   path (saved);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (dir, "s");
%! end_unwind_protect
