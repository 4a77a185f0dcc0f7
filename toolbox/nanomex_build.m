%NANOMEX_BUILD  Compile every nanomex module with the mex command.
%
%   nanomex_build
%   nanomex_build (OUTDIR)
%
%   Compiles each source in the modules folder of the nanomex source tree
%   with MATLAB's or Octave's mex command, with the flags the toolbox needs
%   (C++17, optimisation, and no contraction of multiplies and adds into
%   fused operations, so that results are the same on every host; the
%   source tree states them once, in cmake/cxxflags.txt), and puts
%   the compiled modules and their help files into OUTDIR (default: build/mex
%   in the source tree), with the private stub the help files call when their
%   module is missing. Then add OUTDIR to the path:
%
%     nanomex_build ("/tmp/nanomex"); addpath ("/tmp/nanomex");
%
%   Works in Octave (mkoctfile) and in MATLAB with a GCC, Clang or MinGW
%   compiler (flags through CXXFLAGS) or with Microsoft Visual C++ (through
%   COMPFLAGS). Returns the names of the modules built.

function names = nanomex_build (outdir)
  % Written in the common subset of MATLAB and Octave.
  here = fileparts (mfilename ('fullpath'));
  root = fileparts (here);
  if nargin < 1 || isempty (outdir)
    outdir = fullfile (root, 'build', 'mex');
  end
  if ~exist (outdir, 'dir')
    mkdir (outdir);
  end
  % A help file whose module failed to build or was deleted runs in place of
  % the module and calls this stub, which must sit in a private folder
  % beside it.
  if ~exist (fullfile (outdir, 'private'), 'dir')
    mkdir (fullfile (outdir, 'private'));
  end
  copyfile (fullfile (here, 'private', 'nanomex_not_built.m'), ...
            fullfile (outdir, 'private', 'nanomex_not_built.m'));
  core = fullfile (root, 'core');
  sources = dir (fullfile (root, 'modules', '*.cpp'));
  names = cell (1, numel (sources));
  in_octave = exist ('OCTAVE_VERSION', 'builtin') > 0;

  gnu_flags = read_flags (fullfile (root, 'cmake', 'cxxflags.txt'));
  if in_octave
    old = getenv ('CXXFLAGS');
    base = old;
    if isempty (base)
      base = strtrim (mkoctfile ('-p', 'CXXFLAGS'));
    end
    setenv ('CXXFLAGS', [base ' ' gnu_flags]);
    restore = onCleanup (@() setenv ('CXXFLAGS', old));
  end

  for s = 1:numel (sources)
    src = fullfile (sources(s).folder, sources(s).name);
    [~, name] = fileparts (src);
    names{s} = name;
    fprintf ('nanomex_build: %s\n', name);
    if in_octave
      mex (['-I' core], '-o', fullfile (outdir, name), src);
    elseif ispc () && uses_msvc ()
      mex (['-I' core], ['COMPFLAGS=$COMPFLAGS ' msvc_flags(gnu_flags)], ...
           '-outdir', outdir, src);
    else
      mex (['-I' core], ['CXXFLAGS=$CXXFLAGS ' gnu_flags], '-outdir', outdir, src);
    end
    help_file = fullfile (here, [name '.m']);
    if exist (help_file, 'file')
      copyfile (help_file, fullfile (outdir, [name '.m']));
    end
  end
end

function flags = read_flags (file)
  % The one line of FILE that starts with "-": the compile flags, in the
  % spelling of GCC and Clang.
  text = fileread (file);
  flags = regexp (text, '^-[^\r\n]*', 'match', 'once', 'lineanchors');
  if isempty (flags)
    error ('nanomex:build', 'nanomex_build: %s states no compile flags', file);
  end
  flags = strtrim (flags);
end

function flags = msvc_flags (gnu)
  % The same flags in Microsoft Visual C++'s spelling; a flag without one
  % is an error rather than a build with different results.
  words = strsplit (gnu, ' ');
  words = words(~cellfun ('isempty', words));
  for w = 1:numel (words)
    word = words{w};
    if ~isempty (regexp (word, '^-std=c\+\+\d+$', 'once'))
      words{w} = ['/std:' word(6:end)];
    elseif ~isempty (regexp (word, '^-O[12]$', 'once'))
      words{w} = ['/' word(2:end)];
    elseif strcmp (word, '-ffp-contract=off')
      words{w} = '/fp:precise';
    else
      error ('nanomex:build', 'nanomex_build: no Microsoft Visual C++ spelling of %s', word);
    end
  end
  flags = strjoin (words, ' ');
end

function yes = uses_msvc ()
  % MATLAB only: whether the selected C++ compiler is Microsoft's.
  cc = mex.getCompilerConfigurations ('C++', 'Selected');
  yes = ~isempty (cc) && ~isempty (strfind (lower (cc(1).Name), 'microsoft'));
end
