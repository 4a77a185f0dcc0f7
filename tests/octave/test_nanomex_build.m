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

%!test
%! % The compile flags are stated once, in cmake/cxxflags.txt: the CMake
%! % build, this build script and the Octave package's Makefile read that
%! % line, and none of them lists the flags itself (a line of theirs names
%! % at most one, as a translation does); the CMake build of these modules
%! % compiled with every one of them.
%! root = fileparts (fileparts (which ("nanomex_build")));
%! text = fileread (fullfile (root, "cmake", "cxxflags.txt"));
%! lines = regexp (text, '^-[^\n]*', "match", "lineanchors");
%! assert (numel (lines), 1, "cmake/cxxflags.txt: not one line of flags");
%! flags = strsplit (strtrim (lines{1}), " ");
%! assert (any (strcmp (flags, "-ffp-contract=off")));
%! for reader = {"cmake/nanomex.cmake", "toolbox/nanomex_build.m", "tools/pkg/Makefile"}
%!   src = fileread (fullfile (root, reader{1}));
%!   assert (! isempty (strfind (src, "cxxflags.txt")), [reader{1} " does not read cxxflags.txt"]);
%!   for line = strsplit (src, "\n")
%!     named = flags(cellfun (@(f) ! isempty (strfind (line{1}, f)), flags));
%!     assert (numel (named) <= 1, [reader{1} " lists the flags itself: " line{1}]);
%!   end
%! end
%! dist = fileread (fullfile (root, "tools", "make-dist.sh"));
%! assert (! isempty (strfind (dist, "cmake/cxxflags.txt")), "the package leaves out cxxflags.txt");
%! made = fullfile (fileparts (fileparts (which ("squash_interp"))), "CMakeFiles", ...
%!                  "squash_interp_octave.dir", "flags.make");
%! if (exist (made, "file"))   % the modules of a Release build made with Makefiles
%!   compiled = regexp (fileread (made), '^CXX_FLAGS = ([^\n]*)', "tokens", "once", "lineanchors");
%!   compiled = strsplit (compiled{1}, " ");
%!   for f = flags
%!     assert (any (strcmp (compiled, f{1})), ["the CMake build did not compile with " f{1}]);
%!   end
%! end
