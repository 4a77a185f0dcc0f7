% The demo on a subset: every step runs, the accuracies are far above
% chance (0.1), every plot file is written, and a second run in the same
% session prints the same (nothing is kept between runs; only the times
% may differ).

%!test
%! out = tempname ();
%! unwind_protect
%!   log1 = evalc ("r = nanomex_demo ('quick', 'out', out);");
%!   log2 = evalc ("r2 = nanomex_demo ('quick', 'out', out);");
%!   assert (r.quick);
%!   a = r.accuracy;
%!   assert (a.tanh_net > 0.75, log1);
%!   assert (a.logistic_net > 0.7, log1);
%!   assert (a.logistic > 0.75, log1);
%!   assert (a.patch_features > 0.75, log1);
%!   assert (a.tree > 0.5, log1);
%!   assert (numel (r.plots), 5);
%!   for f = r.plots
%!     d = dir (f{1});
%!     assert (numel (d) == 1 && d.bytes > 1000, ["plot not written: " f{1}]);
%!   end
%!   assert (! isempty (strfind (log1, "*(C.dalloc): 2")));
%!   assert (! isempty (regexp (log1, '^1\. Loading', "once", "lineanchors")), log1);
%!   assert (! isempty (regexp (log1, '^9\. matmul_probe', "once", "lineanchors")), log1);
%!   untimed = @(s) regexprep (s, '[0-9]+\.[0-9] s\>', 'T s');
%!   assert (untimed (log2), untimed (log1));
%!   assert (r2.accuracy, r.accuracy);
%!   assert (isempty (regexp (log1, '^error', "once", "lineanchors")), log1);
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   if (exist (out, "dir")), rmdir (out, "s"); end
%! end_unwind_protect

%!test
%! % a step runs on its own from the loaded data
%! addpath (fullfile (fileparts (which ("nanomex_demo")), "demo"));
%! opts = demo_options ("quick");
%! data = demo_load (opts);
%! log = evalc ("r = demo_tree (data, opts);");
%! assert (r.acc > 0.5);
%! assert (r.depth, 8);
%! assert (! isempty (strfind (log, "Tree of linear projections")));
%!error <unknown option> nanomex_demo ("fast")
