function nanomex_not_built(name)
%NANOMEX_NOT_BUILT  Raise nanomex:notBuilt for a module whose help file ran.
%   nanomex_not_built(NAME) is called by the help file NAME.m in toolbox/,
%   whose body runs only when MATLAB or Octave found no compiled NAME
%   ahead of it on the path. It tells the two cases apart: the module was
%   never built, or it is built but the toolbox folder comes first on the
%   path and its help file shadows the module.

ext = mexext();
% The help file that ran sits in the folder above this one: the toolbox
% folder, or the build folder that has copies of the help files and of
% this stub.
here = fileparts(fileparts(mfilename('fullpath')));
found = '';
dirs = strsplit(path(), pathsep());
for i = 1:numel(dirs)
  if exist(fullfile(dirs{i}, [name '.' ext]), 'file')
    found = dirs{i};
    break;
  end
end

if isempty(found)
  % nanomex_build is in the toolbox folder, which need not be where the
  % help file that ran is.
  builder = fileparts(which('nanomex_build'));
  if isempty(builder)
    matlab = 'in MATLAB add the toolbox folder of the nanomex source tree to the path and run nanomex_build';
  else
    matlab = sprintf('in MATLAB run nanomex_build in %s', builder);
  end
  error('nanomex:notBuilt', ...
        ['%s: the compiled module is not built (no %s.%s on the path). ' ...
         'In Octave run ''make'' in the nanomex source folder, then ' ...
         'addpath build/octave toolbox; %s, then add the folder it names ' ...
         'to the path.'], name, name, ext, matlab);
end
error('nanomex:notBuilt', ...
      ['%s: the compiled module is in %s, but the help file in %s comes ' ...
       'before it on the path and hides it. Put the build folder first: ' ...
       'addpath(''%s'') (or addpath build/octave toolbox, in that order).'], ...
      name, found, here, found);
end
