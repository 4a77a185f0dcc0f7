% The build script compiles every module from a clean folder, and the
% modules it makes work and match the ones of the main build.

%!test
%! out = tempname ();
%! unwind_protect
%!   names = evalc ("nanomex_build (out);");   % quiet: keep the log short
%!   mods = dir (fullfile (out, "*.mex"));
%!   srcs = dir (fullfile (fileparts (which ("nanomex_build")), "..", "modules", "*.cpp"));
%!   assert (numel (mods), numel (srcs));
%!   x = [9.25 9.5 10.5 -12 NaN 0.37];
%!   want = squash_interp (x);            % the main build, first on the path
%!   addpath (out);
%!   got = squash_interp (x);
%!   assert (strcmp (fileparts (which ("squash_interp")), out));
%!   assert (isequaln (got, want));
%!   s = evalc ("help squash_interp");
%!   assert (! isempty (strfind (s, "Hyperbolic tangent")));
%!   ## A module missing from the folder: its help file there runs and
%!   ## raises the toolbox's own error, not an undefined function.
%!   delete (fullfile (out, ["column_swap." mexext()]));
%!   rehash ();
%!   expect_error ("nanomex:notBuilt", @() column_swap (zeros (2), int32 ([1 2])));
%! unwind_protect_cleanup
%!   if (any (strcmp (strsplit (path (), pathsep ()), out)))
%!     rmpath (out);
%!   end
%!   confirm_recursive_rmdir (false, "local");
%!   if (exist (out, "dir")), rmdir (out, "s"); end
%! end_unwind_protect
