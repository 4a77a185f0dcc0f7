% The selftest passes on the built modules, and fails, naming the module,
% when any one module misbehaves: each case puts a stand-in m-file for one
% module in a folder ahead of the build on the path.

%!function [ok, out] = selftest_with (name, body)
%!  % nanomex_selftest with NAME replaced by a function whose body is BODY
%!  % (no stand-in when NAME is empty)
%!  saved = path ();
%!  d = tempname ();
%!  unwind_protect
%!    if (! isempty (name))
%!      mkdir (d);
%!      fid = fopen (fullfile (d, [name ".m"]), "w");
%!      fprintf (fid, "%s\n", body);
%!      fclose (fid);
%!      addpath (d);
%!      assert (strcmp (fileparts (which (name)), d));
%!    end
%!    out = evalc ("ok = nanomex_selftest ();");
%!  unwind_protect_cleanup
%!    path (saved);
%!    if (exist (d, "dir"))
%!      confirm_recursive_rmdir (false, "local");
%!      rmdir (d, "s");
%!    end
%!  end_unwind_protect
%!endfunction

%!test
%! [ok, out] = selftest_with ("", "");
%! assert (ok, out);
%! assert (isempty (strfind (out, "FAILED")), out);
%! assert (! isempty (regexp (out, '^nanomex_selftest: [1-9]\d* passed, 0 failed$', "once", "lineanchors")), out);

%!test
%! % module, stand-in: one that gets only the refusal wrong, one that gets
%! % only the in-place result wrong, one that raises an unexpected error,
%! % one that prints nothing
%! cases = {
%!   "squash_interp", ["function y = squash_interp (x)\n  y = tanh (x);\n" ...
%!                     "  y(x > 10) = tanh (10);\n  y(x < -10) = tanh (-10);\nend"]
%!   "column_swap", ["function column_swap (A, P)\n  if (any (P < 1 | P > columns (A)))\n" ...
%!                   "    error ('nanomex:column_swap:indexRange', 'out of range');\n  end\nend"]
%!   "projection_tree_eval", "function varargout = projection_tree_eval (varargin)\n  error ('stand:in', 'broken');\nend"
%!   "matmul_probe", "function matmul_probe (varargin)\nend"
%! };
%! for c = 1:rows (cases)
%!   name = cases{c, 1};
%!   [ok, out] = selftest_with (name, sprintf (cases{c, 2}));
%!   assert (! ok, [name " stand-in: the selftest reported success\n" out]);
%!   bad = regexp (out, '^\s*(\w+)\s+FAILED', "tokens", "lineanchors");
%!   assert (numel (bad) == 1 && strcmp (bad{1}{1}, name), [name " stand-in:\n" out]);
%!   assert (! isempty (regexp (out, '^nanomex_selftest: [1-9]\d* passed, 1 failed$', "once", "lineanchors")), out);
%! end
