% The demo on a subset: every step runs, the accuracies are far above
% chance (0.1) and every plot file is written.

%!test
%! out = tempname ();
%! unwind_protect
%!   log = evalc ("r = nanomex_demo ('quick', 'out', out);");
%!   assert (r.quick);
%!   a = r.accuracy;
%!   assert (a.tanh_net > 0.75, log);
%!   assert (a.logistic_net > 0.7, log);
%!   assert (a.logistic > 0.75, log);
%!   assert (a.patch_features > 0.75, log);
%!   assert (a.tree > 0.5, log);
%!   assert (numel (r.plots), 5);
%!   for f = r.plots
%!     d = dir (f{1});
%!     assert (numel (d) == 1 && d.bytes > 1000, ["plot not written: " f{1}]);
%!   end
%!   assert (! isempty (strfind (log, "*(C.dalloc): 2")));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   if (exist (out, "dir")), rmdir (out, "s"); end
%! end_unwind_protect
