function opts = demo_options(varargin)
%DEMO_OPTIONS  Options of the demo steps.
%   OPTS = DEMO_OPTIONS() gives the defaults: the full data set, no step
%   number. DEMO_OPTIONS('quick') runs every step on a subset in well under
%   a minute. DEMO_OPTIONS(..., 'out', FOLDER) names the folder for the
%   plots (default: nanomex-demo in the current folder), and
%   DEMO_OPTIONS(..., 'data', FOLDER) the Fashion-MNIST folder (default:
%   the environment variable NANOMEX_FASHION_MNIST, else Debian's
%   /usr/share/datasets/fashion-mnist).
opts = struct('quick', false, 'out', fullfile(pwd(), 'nanomex-demo'), ...
              'data', '/usr/share/datasets/fashion-mnist', 'step', []);
env = getenv('NANOMEX_FASHION_MNIST');
if ~isempty(env), opts.data = env; end
i = 1;
while i <= numel(varargin)
  switch lower(varargin{i})
    case 'quick'
      opts.quick = true;
      i = i + 1;
    case {'out', 'data'}
      if i == numel(varargin)
        error('nanomex:demo', 'nanomex_demo: option %s needs a value', varargin{i});
      end
      opts.(lower(varargin{i})) = varargin{i + 1};
      i = i + 2;
    otherwise
      error('nanomex:demo', 'nanomex_demo: unknown option %s', varargin{i});
  end
end
end
